// The device lock: a file whose exclusive creation lets one process at a time
// change the shared record.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "shared-signin/expected.h"

namespace vemra::signin {

struct LockError {
  enum Kind { Busy, Io };
  Kind kind;
  std::string text;  // the operating system's error text for Io
};

// Holds the lock until released. Move-only; a guard that still holds the lock
// when destroyed releases it, but callers release explicitly.
class DeviceLock {
 public:
  explicit DeviceLock(std::filesystem::path path) : path_(std::move(path)), held_(true) {}
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::filesystem::path& path() const { return path_; }
  bool held() const { return held_; }

 private:
  friend void release_device_lock(DeviceLock& lock);
  std::filesystem::path path_;
  bool held_;
};

// A lock file older than this (by its modification time) is taken as left by a
// holder that died.
inline constexpr std::chrono::seconds kStaleLockAge{20};
inline constexpr std::chrono::milliseconds kLockPollInterval{40};

Expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& folder,
                                                    std::chrono::nanoseconds wait);

// Deletes the lock file once; a released guard does nothing.
void release_device_lock(DeviceLock& lock);

}  // namespace vemra::signin
