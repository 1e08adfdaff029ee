// File-system paths to and from the shell's UTF-8 texts. A path's narrow string is UTF-8 on
// Linux but in the ANSI code page on Windows, so texts and paths meet only through these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vemra::platform {

std::filesystem::path path_from_utf8(std::string_view text);

// On Linux the path's bytes as they are; on Windows its UTF-16 as UTF-8, a lone surrogate
// becoming U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace vemra::platform
