// The library's own text rules: UTF-8 and Unicode White_Space, by a table of its own so the
// library needs no Unicode library.
#pragma once

#include <string_view>

namespace vemra::shared_signin {

bool valid_utf8(std::string_view bytes);

// Drops Unicode White_Space from both ends; bytes that do not decode stop it.
std::string_view trim_white_space(std::string_view text);

}  // namespace vemra::shared_signin
