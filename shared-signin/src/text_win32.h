// UTF-8 <-> UTF-16 and the system's error texts for the library's Win32 calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra::shared_signin::win32 {

std::wstring to_wide(std::string_view utf8);

// Nothing for UTF-16 that is not valid text (an unpaired surrogate).
std::optional<std::string> to_utf8(std::wstring_view wide);

// "<message> (os error <code>)" for a system error code (GetLastError).
std::string error_text(unsigned long code);

}  // namespace vemra::shared_signin::win32
