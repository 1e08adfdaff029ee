// The shared sign-in switch: off only when VEMRA_SHARED_SIGNIN, trimmed, is "0".
#pragma once

#include <optional>
#include <string_view>

namespace vemra::signin {

// Whether a value of the variable (nothing when unset) leaves shared sign-in on. A value that
// is not valid UTF-8 leaves it on.
bool shared_signin_on_for(std::optional<std::string_view> value);

// Reads the variable again at every call: nothing is cached.
bool shared_signin_enabled();

}  // namespace vemra::signin
