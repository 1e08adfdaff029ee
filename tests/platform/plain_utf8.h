// A plain UTF-16 to UTF-8 conversion, one unit at a time: the yardstick for the channel's fast one
// (it shares only the encoder of one code point, which the call reader's tests pin down).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/utf8.h"

namespace vemra::web_extension::testing {

inline std::optional<std::string> plain_utf8(const char16_t* in, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t code = in[i];
    if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 1 >= length || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return std::nullopt;
      code = 0x10000 + ((code - 0xD800) << 10) + (in[++i] - 0xDC00u);
    }
    char bytes[4];
    out.append(bytes, platform::put_utf8(bytes, code));
  }
  return out;
}

}  // namespace vemra::web_extension::testing
