// UTF-8 <-> UTF-16 for the Win32 calls: the shell's texts are UTF-8, the W functions take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace vemra::platform {

// Invalid sequences become U+FFFD, as MultiByteToWideChar and WideCharToMultiByte make them.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace vemra::platform
