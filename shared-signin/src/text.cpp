#include "text.h"

namespace vemra::shared_signin {
namespace {

// One code point starting at bytes[at]; its length in `size`, 0 when invalid.
char32_t decode_at(std::string_view bytes, std::size_t at, std::size_t& size) {
  size = 0;
  const auto b0 = static_cast<unsigned char>(bytes[at]);
  std::size_t n;
  char32_t cp;
  if (b0 < 0x80) {
    size = 1;
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (at + n > bytes.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  size = n;
  return cp;
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0, size = 0; at < bytes.size(); at += size) {
    decode_at(bytes, at, size);
    if (size == 0) return false;
  }
  return true;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0, size = 0;
  while (begin < text.size() && is_white_space(decode_at(text, begin, size)) && size != 0)
    begin += size;
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    const char32_t cp = decode_at(text, start, size);
    if (size != end - start || !is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace vemra::shared_signin
