// The sign-in diagnostics on standard error. They never carry a token, ticket, user id or
// record text: callers pass fixed phrases and outcome words only.
#pragma once

#include <string_view>

namespace vemra::signin {

// Writes "[vemra-signin] " + message + a line feed as one write, so lines of threads do not mix.
void signin_log(std::string_view message);

}  // namespace vemra::signin
