// A private folder inside a folder other users share (the temporary folder, the runtime folder):
// opened once, and accepted only as a real directory of this user that no one else can write
// to. Every file in it is then opened relative to that descriptor, so nobody can swap the folder
// or plant links in it. The sign-in state folder and the download slots' folders both use it.
#pragma once

#include <filesystem>
#include <string>

#include "shared-signin/expected.h"

namespace vemra::shared_signin {

class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&&) = delete;
  FolderHandle(const FolderHandle&) = delete;
  ~FolderHandle();
  int fd() const { return fd_; }
  // Hands the descriptor over; the handle then closes nothing.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

enum class FolderMode { OpenOnly, Create };

// The folder without trailing separators ("/" itself stays): "dir/" would follow a link at
// "dir" despite O_NOFOLLOW, and its parent would be "dir" itself.
std::filesystem::path without_trailing_separators(const std::filesystem::path& folder);

// Why a folder was not opened: the reason in words, and the OS error number that stands for it
// (ENOTDIR for what is not a real folder, EACCES for another user's or one open to others).
struct FolderRefusal {
  int os_error = 0;
  std::string text;
};

// Both spellings of a folder, with or without trailing separators, are the same folder here.
// Create makes missing parents and the folder itself with mode 0700. A folder of this user that
// others may read is closed to them; one they may write to is closed too while it is empty
// (nothing can have been planted in it yet) and refused once it holds anything.
Expected<FolderHandle, FolderRefusal> open_private_folder(const std::filesystem::path& folder, FolderMode mode);

}  // namespace vemra::shared_signin
