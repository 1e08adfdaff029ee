#include "shared-signin/device_lock.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "shared-signin/private_folder.h"

namespace vemra::shared_signin {
namespace {

constexpr const char* kLockName = "device.lock";

// File times compare at 100 ns, the finest resolution every maker's program sees.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::int64_t ticks(const timespec& t) {
  return std::int64_t(t.tv_sec) * kTicksPerSecond + t.tv_nsec / 100;
}

DeviceLock::FileIdentity identity_of(const struct stat& st) {
  return {.device = static_cast<std::uint64_t>(st.st_dev),
          .inode = static_cast<std::uint64_t>(st.st_ino),
          .modified_ns = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// More than the stale age since the file was last modified, and not dated ahead.
bool lock_is_stale(int folder_fd) {
  struct stat st;
  if (::fstatat(folder_fd, kLockName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t age = ticks(now) - ticks(st.st_mtim);
  return age >= 0 && age > kStaleLockAge.count() * kTicksPerSecond;
}

void write_pid(int fd) {
  const std::string pid = std::to_string(::getpid());
  std::size_t written = 0;
  while (written < pid.size()) {
    const ssize_t n = ::write(fd, pid.data() + written, pid.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the lock is held all the same
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

Expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& folder,
                                                    std::chrono::nanoseconds wait) {
  auto opened = open_private_folder(folder, FolderMode::Create);
  if (!opened) return fail(LockError{LockError::Io, opened.error().text});
  const int folder_fd = opened.value().fd();
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    // O_EXCL never follows a link, so a planted one counts as a held lock.
    const int fd = ::openat(folder_fd, kLockName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_pid(fd);
      struct stat st{};
      ::fstat(fd, &st);  // after the write, so the time is the file's last change
      ::close(fd);
      return DeviceLock(without_trailing_separators(folder) / kLockName, identity_of(st));
    }
    if (errno != EEXIST) return fail(LockError{LockError::Io, std::system_category().message(errno)});
    // A holder that died leaves its file behind; try again at once once it is gone.
    if (lock_is_stale(folder_fd) && ::unlinkat(folder_fd, kLockName, 0) == 0) continue;
    if (std::chrono::steady_clock::now() - started >= wait) return fail(LockError{LockError::Busy, {}});
    std::this_thread::sleep_for(kLockPollInterval);
  }
}

void release_device_lock(DeviceLock& lock) {
  if (!lock.held_) return;
  lock.held_ = false;
  auto opened = open_private_folder(lock.path_.parent_path(), FolderMode::OpenOnly);
  if (!opened) return;
  struct stat st;
  if (::fstatat(opened.value().fd(), kLockName, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  // Another process that found this lock stale and took it over holds a file of its own now.
  if (!S_ISREG(st.st_mode) || identity_of(st) != lock.made_) return;
  ::unlinkat(opened.value().fd(), kLockName, 0);
}

}  // namespace vemra::shared_signin
