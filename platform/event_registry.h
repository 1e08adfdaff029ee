// Which windows' pages listen to which events.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vemra::platform {

class EventRegistry {
 public:
  void listen(const std::string& window, const std::string& event, long long id) {
    std::lock_guard lock(mutex_);
    listeners_[window].insert({event, id});
  }
  void unlisten(const std::string& window, const std::string& event, long long id) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(window);
    if (it != listeners_.end()) it->second.erase({event, id});
  }
  void forget_window(const std::string& window) {
    std::lock_guard lock(mutex_);
    listeners_.erase(window);
  }
  // The windows with at least one listener of `event`.
  std::vector<std::string> windows_listening(const std::string& event) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> windows;
    for (const auto& [window, entries] : listeners_)
      for (const auto& entry : entries)
        if (entry.first == event) {
          windows.push_back(window);
          break;
        }
    return windows;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::set<std::pair<std::string, long long>>> listeners_;
};

}  // namespace vemra::platform
