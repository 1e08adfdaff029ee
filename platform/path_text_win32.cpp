// Windows paths are UTF-16.
#include "platform/path_text.h"

#include "platform/text_win32.h"

namespace vemra::platform {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(to_wide(text)); }

std::string path_to_utf8(const std::filesystem::path& path) { return to_utf8(path.native()); }

}  // namespace vemra::platform
