// The decoder of the base64 chunks pages stream installers in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace vemra::downloads {

// Standard-alphabet base64 without required padding: blanks (tab, LF, CR, space) are skipped,
// the first '=' ends the input, left-over bits are dropped; any other byte is "bad base64".
platform::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// The bytes `decode_base64_into` needs at most for a text of this size.
std::size_t decoded_capacity(std::size_t text_size);
// Decodes into `bytes`, which holds decoded_capacity(text.size()); answers the length, or
// none for bad base64.
std::optional<std::size_t> decode_base64_into(std::string_view text, std::uint8_t* bytes);

}  // namespace vemra::downloads
