// The state folder opened once, accepted only as a real directory of this
// user that no one else can write to: every file in it is then opened relative
// to that descriptor, so nobody can swap the folder or plant links in it.
#pragma once

#include <filesystem>
#include <string>

#include "shared-signin/expected.h"

namespace vemra::signin {

class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&&) = delete;
  FolderHandle(const FolderHandle&) = delete;
  ~FolderHandle();
  int fd() const { return fd_; }

 private:
  int fd_;
};

enum class FolderMode { OpenOnly, Create };

// The folder without trailing separators ("/" itself stays): "dir/" would follow a link at
// "dir" despite O_NOFOLLOW, and its parent would be "dir" itself.
std::filesystem::path without_trailing_separators(const std::filesystem::path& folder);

// Both spellings of a folder, with or without trailing separators, are the same folder here.
// Create makes missing parents and the folder itself with mode 0700. A failure
// is the operating system's text, or why an existing folder was refused.
Expected<FolderHandle, std::string> open_private_folder(const std::filesystem::path& folder, FolderMode mode);

}  // namespace vemra::signin
