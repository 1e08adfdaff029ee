// Writes a text as a double-quoted script string literal for page globals.
#pragma once

#include <string>
#include <string_view>

namespace vemra::shell {

// `"`, `\` get a backslash; tab, CR, LF and NUL are \t \r \n \0; other control characters,
// characters that are not printable and combining characters become \u{hex}; everything
// else is kept as UTF-8. Invalid UTF-8 is written as \u{fffd}.
std::string script_string(std::string_view text);

}  // namespace vemra::shell
