#include "held_folder_win32.h"

#include <utility>

#include "shared-signin/private_folder.h"
#include "text_win32.h"

namespace vemra::shared_signin {

std::filesystem::path without_trailing_separators(const std::filesystem::path& folder) {
  std::wstring text = folder.native();
  // A root ("C:\", "\\server\share\", "\") keeps its separator.
  const std::size_t keep = folder.root_path().native().size();
  while (text.size() > keep && text.size() > 1 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  return text;
}

}  // namespace vemra::shared_signin

namespace vemra::shared_signin::win32 {
namespace {

// Readers and writers may share, but nobody may delete or rename while it is open.
constexpr DWORD kShareNoDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool is_reparse_point_or(const BY_HANDLE_FILE_INFORMATION& info, DWORD refused) {
  return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | refused)) != 0;
}

}  // namespace

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), path_(std::move(other.path_)) {}

HeldFolder::~HeldFolder() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

Expected<HeldFolder, std::string> hold_folder(const std::filesystem::path& given, Hold mode) {
  const std::filesystem::path folder = without_trailing_separators(given);
  if (mode == Hold::Create) {
    // A parent that cannot be made fails the folder below, with the system's own error code:
    // std::filesystem's here is the C runtime's errno.
    std::error_code ignored;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ignored);
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return fail(error_text(GetLastError()));
  }
  // FILE_FLAG_OPEN_REPARSE_POINT: a link in the folder's place is opened itself, and refused.
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareNoDelete,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(error_text(GetLastError()));
  HeldFolder held(handle, folder);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return fail(error_text(GetLastError()));
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || is_reparse_point_or(info, 0))
    return fail(std::string("the state folder is not a real folder"));
  return held;
}

HANDLE open_in_folder(const HeldFolder& folder, const wchar_t* name, DWORD access, DWORD disposition, DWORD& error) {
  const std::filesystem::path path = folder.path() / name;
  const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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
  error = ERROR_SUCCESS;
  return file;
}

}  // namespace vemra::shared_signin::win32
