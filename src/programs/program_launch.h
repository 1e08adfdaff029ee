// Starting one of the maker's installed programs for the user, given its file or its folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace vemra::programs {

// Whether a folder's entry counts as a program: its name, lower-cased, ends with ".exe", and on
// Linux also an executable regular file or a ".appimage" name; never a name that begins with
// "unins" (unins000.exe, uninstall.exe). For ".exe" only the name is looked at.
bool find_program_exe(const std::filesystem::directory_entry& entry);
// The platform's own programs that carry no ".exe" (`lowered_name` is the entry's name lowered).
bool is_native_program(const std::filesystem::directory_entry& entry, const std::string& lowered_name);

// The folder's entries that can be read, or the OS error text when it cannot be listed. On
// Windows that is the listing's own system error code: std::filesystem there answers the C
// runtime's errno, which is no Win32 code.
platform::Result<std::vector<std::filesystem::directory_entry>> folder_entries(const std::filesystem::path& folder);

// The folder's programs sorted by their full paths on the exact characters (Tool.exe before
// app.exe), or the OS error text when the folder cannot be listed.
platform::Result<std::vector<std::filesystem::path>> folder_programs(const std::filesystem::path& folder);

// The page command: the path without surrounding double quotes must name the maker ("not a
// Vemra program") and exist ("not installed"); a folder gives its first program ("no program in
// this folder"). The program is started through explorer.exe (the start layer here), not
// waited for; null, or the OS error text when it cannot be started.
platform::CommandResult vemra_sibrel_launch(std::string_view path);

}  // namespace vemra::programs
