// Bounds-checked little-endian reads, the byte order of icon and resource files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace vemra::test {

inline void need(std::span<const std::uint8_t> data, std::size_t at, std::size_t count) {
  if (at > data.size() || count > data.size() - at) throw std::runtime_error("data cut short");
}

inline std::uint16_t le16(std::span<const std::uint8_t> data, std::size_t at) {
  need(data, at, 2);
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

inline std::uint32_t le32(std::span<const std::uint8_t> data, std::size_t at) {
  need(data, at, 4);
  return static_cast<std::uint32_t>(le16(data, at)) |
         static_cast<std::uint32_t>(le16(data, at + 2)) << 16;
}

inline std::size_t align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

}  // namespace vemra::test
