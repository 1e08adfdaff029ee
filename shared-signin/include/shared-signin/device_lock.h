// The device lock: a file whose exclusive creation lets one process at a time
// change the shared record.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "shared-signin/expected.h"

namespace vemra::shared_signin {

struct LockError {
  enum Kind { Busy, Io };
  Kind kind;
  // For Io: the operating system's error text, or why the state folder was refused
  // (not a real folder, another user's, or writable by others).
  std::string text;
};

// Holds the lock until released. Move-only; a guard that still holds the lock
// when destroyed releases it, but callers release explicitly.
class DeviceLock {
 public:
  // Which file this holder made: release removes the lock file only while it is still that one.
  struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  DeviceLock(std::filesystem::path path, FileIdentity made)
      : path_(std::move(path)), made_(made), held_(true) {}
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
  FileIdentity made_;
  bool held_;
};

// A lock file older than this (by its modification time) is taken as left by a
// holder that died.
inline constexpr std::chrono::seconds kStaleLockAge{20};
inline constexpr std::chrono::milliseconds kLockPollInterval{40};

Expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& folder,
                                                    std::chrono::nanoseconds wait);

// Deletes the lock file once, and only while it is the file this guard made: a
// lock another process took over as stale is left to that process. A released
// guard does nothing.
void release_device_lock(DeviceLock& lock);

}  // namespace vemra::shared_signin
