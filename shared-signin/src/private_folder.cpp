#include "shared-signin/private_folder.h"

#include <cerrno>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemra::shared_signin {
namespace {

Unexpected<FolderRefusal> refused(int os_error, std::string text) {
  return fail(FolderRefusal{os_error, std::move(text)});
}
Unexpected<FolderRefusal> os_failure(int os_error) {
  return refused(os_error, std::system_category().message(os_error));
}

Unexpected<FolderRefusal> not_a_real_folder() { return refused(ENOTDIR, "the folder is not a real folder"); }

// Whether the folder holds no entry; a folder that cannot be listed counts as holding some.
bool is_empty(int folder_fd) {
  const int fd = ::dup(folder_fd);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path without_trailing_separators(const std::filesystem::path& folder) {
  std::string text = folder.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

Expected<FolderHandle, FolderRefusal> open_private_folder(const std::filesystem::path& given, FolderMode mode) {
  const std::filesystem::path folder = without_trailing_separators(given);
  if (mode == FolderMode::Create) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return os_failure(ec.value());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_failure(errno);
  }
  // O_NOFOLLOW: a link in the folder's place, wherever it points, is refused.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return not_a_real_folder();
    return os_failure(errno);
  }
  FolderHandle handle(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return os_failure(errno);
  if (!S_ISDIR(st.st_mode)) return not_a_real_folder();
  if (st.st_uid != ::geteuid()) return refused(EACCES, "the folder belongs to another user");
  if ((st.st_mode & 0077) == 0) return handle;
  // Anyone else who may add or rename entries could have planted links or files here.
  const bool open_to_writers = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  const auto writable_by_others = [] { return refused(EACCES, "the folder is writable by others"); };
  if (open_to_writers && !is_empty(fd)) return writable_by_others();
  if (::fchmod(fd, 0700) != 0) return os_failure(errno);
  // Closed now; an entry made before the change came in time, so the folder goes back as it was.
  if (open_to_writers && !is_empty(fd)) {
    ::fchmod(fd, st.st_mode & 07777);
    return writable_by_others();
  }
  return handle;
}

}  // namespace vemra::shared_signin
