// One code point as UTF-8: the one encoder of the channel's text readers and converters.
#pragma once

#include <cstdint>

namespace vemra::platform {

// Writes `code` (at most U+10FFFF, no surrogate) at `at` and answers the end of what it wrote.
inline char* put_utf8(char* at, std::uint32_t code) {
  if (code < 0x80) {
    *at++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *at++ = static_cast<char>(0xC0 | (code >> 6));
    *at++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *at++ = static_cast<char>(0xE0 | (code >> 12));
    *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *at++ = static_cast<char>(0xF0 | (code >> 18));
    *at++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return at;
}

}  // namespace vemra::platform
