// Windows: the slot's folder, in the user's own temporary folder, is held open without delete
// sharing from begin on, so nobody can rename, remove or replace it while a download uses it; a
// reparse point (a symbolic link, a junction) in its place or in a file's is refused. Its files
// are reached by their paths below it.
#include "src/downloads/download_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <random>

#include "platform/os_error.h"
#include "platform/path_text.h"
#include "shared-signin/private_folder.h"

namespace vemra::downloads {
namespace fs = std::filesystem;
namespace {

platform::CommandError os_failure(DWORD code) { return platform::CommandError{platform::os_error_text(static_cast<int>(code))}; }

bool is_reparse_point_or(const BY_HANDLE_FILE_INFORMATION& info, DWORD refused) {
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | refused)) != 0;
}

fs::path file_in(const DownloadFolder& folder, const std::string& name) {
  return folder.path() / platform::path_from_utf8(name);
}

// A plain file of the folder, or INVALID_HANDLE_VALUE with the reason in `error`
// (ERROR_CANT_ACCESS_FILE for a reparse point or a folder in the file's place).
HANDLE open_file(const fs::path& path, DWORD access, DWORD disposition, DWORD& error) {
  HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return file;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info) || is_reparse_point_or(info, FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(file);
    error = ERROR_CANT_ACCESS_FILE;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

platform::Result<std::shared_ptr<const DownloadFolder>> DownloadFolder::open(const fs::path& given) {
  const fs::path folder = shared_signin::without_trailing_separators(given);
  std::error_code ignored;  // a parent that cannot be made fails the folder below
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ignored);
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return os_failure(GetLastError());
  // FILE_FLAG_OPEN_REPARSE_POINT: a link in the folder's place is opened itself, and refused.
  HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return os_failure(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      is_reparse_point_or(info, 0)) {
    CloseHandle(handle);
    return os_failure(ERROR_DIRECTORY);
  }
  // Held as a C runtime descriptor, which owns the handle from here on.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  if (fd < 0) {
    CloseHandle(handle);
    return os_failure(ERROR_TOO_MANY_OPEN_FILES);
  }
  return std::make_shared<const DownloadFolder>(folder, fd);
}

DownloadFolder::~DownloadFolder() { _close(fd_); }

// The folder cannot move while it is held: its own path leads to it.
fs::path DownloadFolder::held_path(const fs::path& relative) const { return path_ / relative; }

bool DownloadFolder::path_leads_here() const { return true; }

// Cleaned names never begin with '.', so the file made first never meets one of them. A file in
// use by a running program cannot be replaced: the begin then answers why.
platform::Status make_fresh_file(const DownloadFolder& folder, const std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char fresh[32];
    std::snprintf(fresh, sizeof fresh, ".begin-%08x%08x", random(), random());
    const fs::path fresh_path = file_in(folder, fresh);
    DWORD error = ERROR_SUCCESS;
    HANDLE file = open_file(fresh_path, GENERIC_WRITE, CREATE_NEW, error);
    if (file == INVALID_HANDLE_VALUE && error == ERROR_FILE_EXISTS) continue;
    if (file == INVALID_HANDLE_VALUE) return os_failure(error);
    CloseHandle(file);
    if (!MoveFileExW(fresh_path.c_str(), file_in(folder, name).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      error = GetLastError();
      DeleteFileW(fresh_path.c_str());
      return os_failure(error);
    }
    return platform::ok_status();
  }
  return os_failure(ERROR_FILE_EXISTS);
}

platform::Status append_to_file(const DownloadFolder& folder, const std::string& name, const std::uint8_t* data,
                                std::size_t size) {
  DWORD error = ERROR_SUCCESS;
  HANDLE file = open_file(file_in(folder, name), FILE_APPEND_DATA, OPEN_EXISTING, error);
  if (file == INVALID_HANDLE_VALUE) return os_failure(error);
  while (size > 0) {
    const DWORD part = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, part, &written, nullptr)) {
      error = GetLastError();
      CloseHandle(file);
      return os_failure(error);
    }
    data += written;
    size -= written;
  }
  if (!CloseHandle(file)) return os_failure(GetLastError());
  return platform::ok_status();
}

void remove_file(const DownloadFolder& folder, const std::string& name) { DeleteFileW(file_in(folder, name).c_str()); }

std::optional<std::uint64_t> regular_file_length(const DownloadFolder& folder, const std::string& name) {
  DWORD error = ERROR_SUCCESS;
  HANDLE file = open_file(file_in(folder, name), FILE_READ_ATTRIBUTES, OPEN_EXISTING, error);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size;
  const bool read = GetFileSizeEx(file, &size);
  CloseHandle(file);
  if (!read) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace vemra::downloads
