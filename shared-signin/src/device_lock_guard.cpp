/*
 * Moving a lock transfers held_ and leaves the source unheld, so its destructor releases nothing.
 */
#include "shared-signin/device_lock.h"

#include <utility>

namespace vemra::shared_signin {

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), made_(other.made_), held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    // The current lock goes first, because its release needs the path_ and made_ overwritten
    // below.
    release_device_lock(*this);
    path_ = std::move(other.path_);
    made_ = other.made_;
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

}  // namespace vemra::shared_signin
