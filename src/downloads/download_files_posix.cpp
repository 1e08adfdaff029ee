// Linux: the slot's folder is a private folder held as a descriptor, and every file is reached
// relative to it (openat and friends), never by the folder's path.
#include "src/downloads/download_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/os_error.h"
#include "shared-signin/private_folder.h"

namespace vemra::downloads {
namespace fs = std::filesystem;

platform::Result<std::shared_ptr<const DownloadFolder>> DownloadFolder::open(const fs::path& folder) {
  // The OS temporary folder is shared by every user on Linux: the slot's folder must be ours
  // alone, or another user could swap the installer between download and install.
  auto opened = shared_signin::open_private_folder(folder, shared_signin::FolderMode::Create);
  if (!opened) return platform::CommandError{platform::os_error_text(opened.error().os_error)};
  return std::make_shared<const DownloadFolder>(folder, opened.value().release());
}

DownloadFolder::~DownloadFolder() { ::close(fd_); }

fs::path DownloadFolder::held_path(const fs::path& relative) const {
  return fs::path("/proc") / std::to_string(::getpid()) / "fd" / std::to_string(fd_) / relative;
}

bool DownloadFolder::path_leads_here() const {
  struct stat here;
  struct stat there;
  return ::fstat(fd_, &here) == 0 && ::lstat(path_.c_str(), &there) == 0 && S_ISDIR(there.st_mode) &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

namespace {

platform::CommandError os_failure(int error_number) { return platform::CommandError{platform::os_error_text(error_number)}; }

int append_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

// Cleaned names never begin with '.', so the file made first never meets one of them.
platform::Status make_fresh_file(const DownloadFolder& folder, const std::string& name) {
  const int folder_fd = folder.fd();
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char fresh[32];
    std::snprintf(fresh, sizeof fresh, ".begin-%08x%08x", random(), random());
    int fd = ::openat(folder_fd, fresh, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return os_failure(errno);
    ::close(fd);
    if (::renameat(folder_fd, fresh, folder_fd, name.c_str()) != 0) {
      int failure = errno;
      ::unlinkat(folder_fd, fresh, 0);
      return os_failure(failure);
    }
    return platform::ok_status();
  }
  return os_failure(EEXIST);
}

platform::Status append_to_file(const DownloadFolder& folder, const std::string& name, const std::uint8_t* data,
                                std::size_t size) {
  int fd = ::openat(folder.fd(), name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return os_failure(errno);
  int failure = append_all(fd, data, size);
  if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure) return os_failure(failure);
  return platform::ok_status();
}

void remove_file(const DownloadFolder& folder, const std::string& name) { ::unlinkat(folder.fd(), name.c_str(), 0); }

std::optional<std::uint64_t> regular_file_length(const DownloadFolder& folder, const std::string& name) {
  struct stat info;
  if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace vemra::downloads
