// The state folder opened once, accepted only as a real directory of this
// user that no one else can write to: every file in it is then opened relative
// to that descriptor, so nobody can swap the folder or plant links in it.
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

 private:
  int fd_;
};

enum class FolderMode { OpenOnly, Create };

// Create makes missing parents and the folder itself with mode 0700. A failure
// is the operating system's text, or why an existing folder was refused.
Expected<FolderHandle, std::string> open_private_folder(const std::filesystem::path& folder, FolderMode mode);

}  // namespace vemra::shared_signin
