// Unicode White_Space trimming for the texts the sign-in switch and commands test.
#pragma once

#include <optional>
#include <string_view>

namespace vemra::signin {

// The text without White_Space at either end; nothing when it is not valid UTF-8.
std::optional<std::string_view> trim_white_space(std::string_view text);

}  // namespace vemra::signin
