#include "shared-signin/device_lock.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vemra::signin {
namespace {

// File times compare at 100 ns, the finest resolution every maker's program sees.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::int64_t ticks(const timespec& t) {
  return std::int64_t(t.tv_sec) * kTicksPerSecond + t.tv_nsec / 100;
}

// More than the stale age since the file was last modified, and not dated ahead.
bool lock_is_stale(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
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

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

Expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& folder,
                                                    std::chrono::nanoseconds wait) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(LockError{LockError::Io, ec.message()});
  const std::filesystem::path path = folder / "device.lock";
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      write_pid(fd);
      ::close(fd);
      return DeviceLock(path);
    }
    if (errno != EEXIST) return fail(LockError{LockError::Io, std::system_category().message(errno)});
    // A holder that died leaves its file behind; try again at once once it is gone.
    if (lock_is_stale(path) && ::unlink(path.c_str()) == 0) continue;
    if (std::chrono::steady_clock::now() - started >= wait) return fail(LockError{LockError::Busy, {}});
    std::this_thread::sleep_for(kLockPollInterval);
  }
}

void release_device_lock(DeviceLock& lock) {
  if (!lock.held_) return;
  std::error_code ignored;
  std::filesystem::remove(lock.path_, ignored);
  lock.held_ = false;
}

}  // namespace vemra::signin
