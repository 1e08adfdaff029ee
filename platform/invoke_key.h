// The per-launch key every page command must carry: 16 random bytes as 20 characters of Z85.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vemra::platform {

// Z85 of a length that is a multiple of four.
std::string z85_encode(std::span<const std::uint8_t> bytes);

std::string make_invoke_key();

}  // namespace vemra::platform
