// The text rules on Linux, by ICU.
#include "src/commands/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace vemra::commands {
namespace {

const std::uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::int32_t length_of(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

// Where the White_Space at the start ends.
std::int32_t white_space_prefix(std::string_view text) {
  const auto* s = bytes_of(text);
  const std::int32_t length = length_of(text);
  std::int32_t begin = 0;
  while (begin < length) {
    std::int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence. `begin` moves only after a code
    // point has proved to be white space, so a space, a tab and "A" give 2.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  return begin;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* s = bytes_of(bytes);
  const std::int32_t length = length_of(bytes);
  for (std::int32_t at = 0; at < length;) {
    UChar32 c;
    // Moves `at` on by at least one byte, so the loop ends; empty input is valid.
    U8_NEXT(s, at, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  // The replacement happens on the way into ICU's UTF-16 string; converting back then yields valid
  // UTF-8.
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), length_of(bytes))).toUTF8String(text);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  const auto* s = bytes_of(text);
  const std::int32_t begin = white_space_prefix(text);
  std::int32_t end = length_of(text);
  // Reads backwards but never before `begin`. For "  hi " begin is 2 and end goes from 5 to 4,
  // leaving "hi". Text that is all white space has begin equal to its length, so the result is
  // empty.
  while (end > begin) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(s, begin, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string_view trim_leading_white_space(std::string_view text) {
  return text.substr(static_cast<std::size_t>(white_space_prefix(text)));
}

bool is_blank(std::string_view text) {
  // An ill-formed byte stops the prefix short of the end and so makes this false; empty text is
  // blank.
  return static_cast<std::size_t>(white_space_prefix(text)) == text.size();
}

std::string first_characters(std::string_view text, std::size_t count) {
  const auto* s = bytes_of(text);
  const std::int32_t length = length_of(text);
  std::int32_t at = 0;
  // Steps over whole code points: two characters of "aéb" take 3 bytes. A count beyond the text
  // returns all of it.
  for (std::size_t taken = 0; taken < count && at < length; ++taken) U8_FWD_1(s, at, length);
  return std::string(text.substr(0, static_cast<std::size_t>(at)));
}

std::string unicode_lower(std::string_view text) {
  std::string lowered;
  // The root locale keeps the result independent of the user's language, so "I" becomes "i" even
  // under Turkish settings. Ill-formed bytes come out as U+FFFD, and the byte length may change.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length_of(text)))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t at) {
  auto i = static_cast<std::int32_t>(at);
  UChar32 c;
  U8_NEXT(bytes_of(text), i, length_of(text), c);
  return {c < 0 ? kIllFormed : static_cast<char32_t>(c), static_cast<std::size_t>(i)};
}

bool is_unprintable_or_combining(char32_t code) {
  const auto c = static_cast<UChar32>(code);
  // Asked first, because combining marks such as U+0301 have a category that the switch below
  // would let through.
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      // The no-break space U+00A0 shares this category with the plain space, and only the plain
      // one passes.
      return c != ' ';
    default:
      return false;
  }
}

}  // namespace vemra::commands
