// Text helpers the library's readers share.
#pragma once

#include <string_view>

namespace vemra::shared_signin::text {

bool valid_utf8(std::string_view bytes);

// Drops Unicode White_Space from both ends; bytes that do not decode stop it.
std::string_view trim_white_space(std::string_view text);

}  // namespace vemra::shared_signin::text
