// Typed application state shared by commands for the whole run: one value per type.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace vemra::platform {

class SharedState {
 public:
  // Registers a value of type T; false (and nothing changes) when T is already registered.
  template <class T, class... Args>
  bool manage(Args&&... args) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::forward<Args>(args)...);
    return inserted;
  }

  // The registered value of type T, or null.
  template <class T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace vemra::platform
