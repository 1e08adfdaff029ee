#include "ico_reader.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "le_bytes.h"

namespace vemra::test {

bool IcoEntry::is_png() const {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return data.size() >= sizeof kSignature &&
         std::equal(std::begin(kSignature), std::end(kSignature), data.begin());
}

std::vector<IcoEntry> read_ico(std::span<const std::uint8_t> file) {
  if (le16(file, 0) != 0 || le16(file, 2) != 1) throw std::runtime_error("not an icon file");
  const int count = le16(file, 4);
  std::vector<IcoEntry> entries;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * static_cast<std::size_t>(i);
    need(file, at, 16);
    IcoEntry entry{
        .width = file[at] == 0 ? 256 : file[at],
        .height = file[at + 1] == 0 ? 256 : file[at + 1],
        .planes = le16(file, at + 4),
        .bit_count = le16(file, at + 6),
    };
    const std::uint32_t size = le32(file, at + 8);
    const std::uint32_t offset = le32(file, at + 12);
    need(file, offset, size);
    entry.data.assign(file.begin() + offset, file.begin() + offset + size);
    entries.push_back(std::move(entry));
  }
  return entries;
}

IconBitmap read_icon_bitmap(std::span<const std::uint8_t> dib) {
  const std::uint32_t header_size = le32(dib, 0);
  IconBitmap bitmap{
      .width = static_cast<std::int32_t>(le32(dib, 4)),
      .header_height = static_cast<std::int32_t>(le32(dib, 8)),
      .bit_count = le16(dib, 14),
      .compression = le32(dib, 16),
  };
  const int w = bitmap.width;
  const int h = bitmap.header_height / 2;
  if (header_size < 40 || w <= 0 || w > 256 || h != w) throw std::runtime_error("not a square icon DIB");
  if (bitmap.bit_count != 32 || bitmap.compression != 0) throw std::runtime_error("not 32-bit BI_RGB");

  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  const std::size_t mask_stride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
  const std::size_t mask_at = header_size + stride * h;
  need(dib, mask_at, mask_stride * h);

  for (int row = 0; row < h; ++row) {
    const std::size_t stored = static_cast<std::size_t>(h - 1 - row);  // bottom-up
    for (int col = 0; col < w; ++col) {
      const std::size_t px = header_size + stored * stride + static_cast<std::size_t>(col) * 4;
      bitmap.rgba.insert(bitmap.rgba.end(), {dib[px + 2], dib[px + 1], dib[px], dib[px + 3]});
      const std::uint8_t bits = dib[mask_at + stored * mask_stride + col / 8];
      bitmap.masked.push_back((bits & (0x80 >> (col % 8))) != 0);
    }
  }
  return bitmap;
}

}  // namespace vemra::test
