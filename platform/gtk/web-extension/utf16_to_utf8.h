// UTF-16 to UTF-8 for the text pages hand the channel: arguments, command and event names.
#pragma once

#include <cstddef>

namespace vemra::web_extension {

// At most this many UTF-8 bytes per UTF-16 unit: `out` needs length * kUtf8PerUnit bytes.
inline constexpr std::size_t kUtf8PerUnit = 3;

// `in` (length units) as UTF-8 into `out`; the number of bytes written, or nothing (returns
// false) at a lone surrogate. Runs of ASCII go sixteen units at a time: a chunk is megabytes
// of base64.
bool utf16_to_utf8(const char16_t* in, std::size_t length, char* out, std::size_t& written);

}  // namespace vemra::web_extension
