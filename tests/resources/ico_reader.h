// An icon-file reader of the test's own, so the build's extraction is checked against a
// second, independent reading of icon.ico.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vemra::test {

struct IcoEntry {
  int width = 0;   // the directory's 0 already read as 256
  int height = 0;
  int planes = 0;
  int bit_count = 0;
  std::vector<std::uint8_t> data;  // the image as stored: a PNG file or a DIB
  bool is_png() const;
};

// Throws std::runtime_error on a malformed file.
std::vector<IcoEntry> read_ico(std::span<const std::uint8_t> file);

struct IconBitmap {
  int width = 0;
  int header_height = 0;  // as stored: twice the image height, for the AND mask
  int bit_count = 0;
  std::uint32_t compression = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, red, green, blue, alpha
  std::vector<bool> masked;        // AND mask bit per pixel, rows top to bottom
};

// Reads a 32-bit icon DIB (bottom-up BGRA rows, then the 1-bit AND mask); throws
// std::runtime_error on any other kind or a cut-short image.
IconBitmap read_icon_bitmap(std::span<const std::uint8_t> dib);

}  // namespace vemra::test
