/*
 * Makes the launch key by drawing random bytes from the operating system and writing every four of
 * them as five printable characters.
 */
#include "platform/invoke_key.h"

#include <array>
#include <stdexcept>

#include "platform/os.h"

namespace vemra::platform {

std::string z85_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  // Five base-85 digits cover any 32-bit value, since 85^5 exceeds 2^32; a shorter last group is
  // refused, not padded.
  if (bytes.size() % 4 != 0) throw std::invalid_argument("z85 needs groups of four bytes");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | bytes[i + 3];
    char group[5];
    // Remainders come lowest digit first, so the group fills from the back: bytes 0, 0, 0, 86 give
    // "00011".
    for (int k = 4; k >= 0; --k) {
      group[k] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  os_random_bytes(bytes.data(), bytes.size());
  return z85_encode(bytes);
}

}  // namespace vemra::platform
