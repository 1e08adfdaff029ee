/*
 * Finds the trimmed range in one pass that decodes the whole text, so a bad byte between visible
 * characters also gives nothing.
 */
#include "src/signin/white_space.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vemra::signin {

std::optional<std::string_view> trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  // For " a b " `begin` becomes 1 and `end` 4; blank text leaves `end` at 0.
  std::int32_t begin = length, end = 0;
  for (std::int32_t at = 0; at < length;) {
    const std::int32_t start = at;
    UChar32 cp;
    U8_NEXT(bytes, at, length, cp);
    if (cp < 0) return std::nullopt;
    if (u_isUWhiteSpace(cp)) continue;
    if (begin == length) begin = start;
    end = at;
  }
  if (begin >= end) return text.substr(0, 0);
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace vemra::signin
