// The operating-system services the shell needs, in the shape its Windows build uses them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace vemra::platform {

// The user's interface language as a Windows language id (primary language in the low ten
// bits): GetUserDefaultUILanguage on Windows; on Linux read from LC_ALL, LC_MESSAGES and LANG
// in that order, mapped by windows_language_id: "fa_IR.UTF-8" gives 0x0429,
// "en_US" 0x0409, "ar" 0x0401. No locale, "C" and "POSIX" read as English; an unknown language
// gives 0 (neutral).
std::uint16_t user_default_ui_language();
std::uint16_t windows_language_id(std::string_view locale);

// Names the program after the application identifier so the desktop groups its windows under
// it: the .desktop file of that name on Linux (program name and window class), the process's
// application user-model id on Windows.
void set_application_identity(const std::string& identifier);

std::filesystem::path temp_dir();

// The running program's own executable, or the operating system's error text.
Result<std::filesystem::path> current_executable();

// Bytes from the operating system's random generator; throws when it cannot deliver.
void os_random_bytes(std::uint8_t* out, std::size_t size);

}  // namespace vemra::platform
