// Which documents of which windows listen to which events. A subscription belongs to the
// document that made it: it ends when that document leaves its frame or its window closes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vemra::platform {

class EventRegistry {
 public:
  void listen(const std::string& window, std::uint64_t document, const std::string& event, long long id) {
    std::lock_guard lock(mutex_);
    listeners_[window][document].insert({event, id});
  }
  void unlisten(const std::string& window, std::uint64_t document, const std::string& event, long long id) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(window);
    if (it == listeners_.end()) return;
    auto found = it->second.find(document);
    if (found == it->second.end()) return;
    found->second.erase({event, id});
    if (found->second.empty()) it->second.erase(found);
  }
  void forget_document(const std::string& window, std::uint64_t document) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(window);
    if (it != listeners_.end()) it->second.erase(document);
  }
  void forget_window(const std::string& window) {
    std::lock_guard lock(mutex_);
    listeners_.erase(window);
  }
  // The windows with at least one document that listens to `event`.
  std::vector<std::string> windows_listening(const std::string& event) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> windows;
    for (const auto& [window, documents] : listeners_)
      if (listens(documents, event)) windows.push_back(window);
    return windows;
  }

 private:
  using Subscriptions = std::set<std::pair<std::string, long long>>;
  static bool listens(const std::map<std::uint64_t, Subscriptions>& documents, const std::string& event) {
    for (const auto& [document, entries] : documents)
      for (const auto& entry : entries)
        if (entry.first == event) return true;
    return false;
  }

  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::uint64_t, Subscriptions>> listeners_;
};

}  // namespace vemra::platform
