// On Windows a program is an ".exe" by its name alone, and a folder is listed by the system's
// own calls, whose error codes are the ones its texts are for.
#include "src/programs/program_launch.h"

#include <windows.h>

#include <string_view>

#include "platform/os_error.h"

namespace vemra::programs {
namespace fs = std::filesystem;

bool is_native_program(const fs::directory_entry&, const std::string&) { return false; }

platform::Result<std::vector<fs::directory_entry>> folder_entries(const fs::path& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  std::vector<fs::directory_entry> entries;
  if (find == INVALID_HANDLE_VALUE) {
    // Nothing matched: a drive's root has no "." to find.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    return platform::CommandError{platform::os_error_text(static_cast<int>(GetLastError()))};
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::error_code ec;
    fs::directory_entry entry(folder / found.cFileName, ec);
    if (!ec) entries.push_back(std::move(entry));  // entries that cannot be read are passed over
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return entries;
}

}  // namespace vemra::programs
