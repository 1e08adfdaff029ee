// The state folder on Windows, opened once and held: while it is held nobody can rename or
// delete it (it is opened without delete sharing), and a reparse point (a symbolic link or a
// junction) in its place is refused. Its files are opened never through a reparse point either.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "shared-signin/expected.h"

namespace vemra::shared_signin::win32 {

class HeldFolder {
 public:
  HeldFolder(HANDLE handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&&) = delete;
  HeldFolder(const HeldFolder&) = delete;
  ~HeldFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  HANDLE handle_;
  std::filesystem::path path_;
};

enum class Hold { OpenOnly, Create };

// Create makes missing parents and the folder itself. A failure is the system's error text, or
// why an existing folder was refused.
Expected<HeldFolder, std::string> hold_folder(const std::filesystem::path& folder, Hold mode);

// A plain file of the held folder opened with CreateFileW's access and disposition, or
// INVALID_HANDLE_VALUE with the reason in `error` (ERROR_CANT_ACCESS_FILE for a reparse point or
// a folder in the file's place).
HANDLE open_in_folder(const HeldFolder& folder, const wchar_t* name, DWORD access, DWORD disposition, DWORD& error);

}  // namespace vemra::shared_signin::win32
