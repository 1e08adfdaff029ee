// The text rules on Windows, which has no ICU: UTF-8 read here by the Unicode standard's table
// of well-formed sequences (an ill-formed one is replaced, or stops a trim, by its maximal
// subpart, as ICU does on Linux), White_Space from Unicode's fixed list of 25 code points, and
// lower case by the system's invariant locale (LCMapStringEx).
#include "src/commands/unicode_text.h"

#include <windows.h>

#include <cstdint>

#include "platform/text_win32.h"

namespace vemra::commands {
namespace {

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

}  // namespace

DecodedCodePoint decode_utf8_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, at + 1};
  std::size_t trail_count;
  char32_t code;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    trail_count = 1;
    code = lead & 0x1F;
  } else if (in(lead, 0xE0, 0xEF)) {
    trail_count = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (in(lead, 0xF0, 0xF4)) {
    trail_count = 3;
    code = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;   // no overlong forms
    if (lead == 0xF4) second_high = 0x8F;  // nothing past U+10FFFF
  } else {
    return {kIllFormed, at + 1};
  }
  std::size_t i = at + 1;
  for (std::size_t n = 0; n < trail_count; ++n, ++i) {
    const unsigned char low = n == 0 ? second_low : 0x80;
    const unsigned char high = n == 0 ? second_high : 0xBF;
    if (i >= text.size() || !in(byte(i), low, high)) return {kIllFormed, i};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {code, i};
}

namespace {

bool is_white_space(char32_t code) {
  return (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 ||
         (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
         code == 0x205F || code == 0x3000;
}

// Where the White_Space at the start ends.
std::size_t white_space_prefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    DecodedCodePoint d = decode_utf8_at(text, at);
    if (d.code == kIllFormed || !is_white_space(d.code)) break;
    at = d.next;
  }
  return at;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    DecodedCodePoint d = decode_utf8_at(bytes, at);
    if (d.code == kIllFormed) return false;
    at = d.next;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    DecodedCodePoint d = decode_utf8_at(bytes, at);
    if (d.code == kIllFormed) {
      text += "\xEF\xBF\xBD";
    } else {
      text.append(bytes.substr(at, d.next - at));
    }
    at = d.next;
  }
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  const std::size_t begin = white_space_prefix(text);
  // Read forwards: the end is past the last code point that is not White_Space. An ill-formed
  // sequence counts as such and so stops the trim, as reading backwards would.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    DecodedCodePoint d = decode_utf8_at(text, at);
    if (d.code == kIllFormed || !is_white_space(d.code)) end = d.next;
    at = d.next;
  }
  return text.substr(begin, end - begin);
}

std::string_view trim_leading_white_space(std::string_view text) { return text.substr(white_space_prefix(text)); }

bool is_blank(std::string_view text) { return white_space_prefix(text) == text.size(); }

std::string first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) at = decode_utf8_at(text, at).next;
  return std::string(text.substr(0, at));
}

std::string unicode_lower(std::string_view text) {
  const std::wstring wide = platform::to_wide(lossy_utf8(text));
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), length, nullptr, 0, nullptr,
                           nullptr, 0);
  if (size <= 0) return platform::to_utf8(wide);
  std::wstring lowered(static_cast<std::size_t>(size), L'\0');
  size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), length, lowered.data(), size, nullptr,
                       nullptr, 0);
  lowered.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return platform::to_utf8(lowered);
}

bool is_unprintable_or_combining(char32_t code) {
  // Private use is fixed for good by Unicode: the BMP's area and planes 15 and 16. Plane 14 holds
  // only tags, variation selectors (both invisible) and unassigned code points.
  if ((code >= 0xE000 && code <= 0xF8FF) || code >= 0xE0000) return true;
  // The system's character types describe the BMP only; other planes are written as they are.
  if (code > 0xFFFF) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return true;
  const wchar_t unit = static_cast<wchar_t>(code);
  WORD type1 = 0;
  WORD type3 = 0;
  if (!GetStringTypeW(CT_CTYPE1, &unit, 1, &type1) || !GetStringTypeW(CT_CTYPE3, &unit, 1, &type3)) return true;
  if (!(type1 & C1_DEFINED) || (type1 & C1_CNTRL)) return true;  // the system counts format characters as controls
  if ((type1 & (C1_SPACE | C1_BLANK)) && code != ' ') return true;
  return (type3 & C3_NONSPACING) != 0;  // combining marks
}

}  // namespace vemra::commands
