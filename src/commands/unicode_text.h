// The shell's one set of text rules: UTF-8, Unicode White_Space, characters and lower case, by
// ICU on Linux and by the Win32 API on Windows. The sign-in library keeps rules of its own (it
// links no Unicode library).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemra::commands {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each ill-formed sequence replaced by one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The text without Unicode White_Space at either end; a byte that does not decode stops the trim.
std::string_view trim_white_space(std::string_view text);
// The same at the start only.
std::string_view trim_leading_white_space(std::string_view text);

// True when `text` is valid UTF-8 and holds nothing but Unicode White_Space.
bool is_blank(std::string_view text);

// The first `count` Unicode characters of UTF-8 `text`, never cut inside one.
std::string first_characters(std::string_view text, std::size_t count);

// Lower case by Unicode's rules (the root locale).
std::string unicode_lower(std::string_view text);

// One code point read from UTF-8: `code` is kIllFormed for an ill-formed sequence, and `next` is
// past the code point or past the ill-formed sequence's maximal subpart.
inline constexpr char32_t kIllFormed = 0xFFFFFFFF;
struct DecodedCodePoint {
  char32_t code;
  std::size_t next;
};
// The code point that begins at `at` (< text.size()).
DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t at);

// True for a character a script text writes as an escape: a control, format, private-use,
// unassigned or surrogate code point, a separator other than the space, and a grapheme-extending
// (combining) character.
bool is_unprintable_or_combining(char32_t code);

}  // namespace vemra::commands
