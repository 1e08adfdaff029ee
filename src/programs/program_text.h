// Text rules the program commands share: output of other programs read as Unicode text, and
// the maker's name found in any letter case.
#pragma once

#include <string>
#include <string_view>

namespace vemra::programs {

// Bytes read as UTF-8, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// UTF-8 text without the Unicode white space at its ends (only the start with `start_only`).
std::string trim_white_space(std::string_view text, bool start_only = false);

// UTF-8 text in Unicode lower case (the root locale's rules).
std::string unicode_lower(std::string_view text);

// True when the text, lower-cased, holds "vemra" or "ومرا" anywhere.
bool names_the_maker(std::string_view text);

}  // namespace vemra::programs
