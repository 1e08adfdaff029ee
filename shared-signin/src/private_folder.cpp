#include "private_folder.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemra::shared_signin {

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

Expected<FolderHandle, std::string> open_private_folder(const std::filesystem::path& folder, FolderMode mode) {
  if (mode == FolderMode::Create) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return fail(ec.message());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::system_category().message(errno));
  }
  // O_NOFOLLOW: a link in the folder's place, wherever it points, is refused.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return fail(std::string("the state folder is not a real folder"));
    return fail(std::system_category().message(errno));
  }
  FolderHandle handle(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(std::system_category().message(errno));
  if (!S_ISDIR(st.st_mode)) return fail(std::string("the state folder is not a real folder"));
  if (st.st_uid != ::geteuid()) return fail(std::string("the state folder belongs to another user"));
  // Anyone else who may add or rename entries could plant links or files here.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return fail(std::string("the state folder is writable by others"));
  return handle;
}

}  // namespace vemra::shared_signin
