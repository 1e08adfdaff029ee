#include "res_reader.h"

#include <algorithm>
#include <stdexcept>

#include "le_bytes.h"

namespace vemra::test {
namespace {

void append_utf8(std::string& out, std::uint16_t unit) {
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | unit >> 6);
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | unit >> 12);
    out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

// A zero-terminated UTF-16 text at `at`, up to `end`; `at` moves past the zero.
std::string read_wide_text(std::span<const std::uint8_t> data, std::size_t& at, std::size_t end) {
  std::string out;
  while (at + 2 <= end) {
    const std::uint16_t unit = le16(data, at);
    at += 2;
    if (unit == 0) return out;
    append_utf8(out, unit);
  }
  return out;
}

ResourceId read_id(std::span<const std::uint8_t> data, std::size_t& at, std::size_t end) {
  if (le16(data, at) == 0xFFFF) {
    const std::uint16_t number = le16(data, at + 2);
    at += 4;
    return ResourceId{.number = number};
  }
  return ResourceId{.text = read_wide_text(data, at, end)};
}

VersionNode read_node(std::span<const std::uint8_t> data, std::size_t at, std::size_t& next) {
  const std::size_t length = le16(data, at);
  const std::size_t value_length = le16(data, at + 2);
  const std::size_t end = at + length;
  if (length < 6) throw std::runtime_error("version node too short");
  need(data, at, length);

  VersionNode node{.type = le16(data, at + 4)};
  std::size_t p = at + 6;
  node.key = read_wide_text(data, p, end);
  p = align4(p);
  // Text values count UTF-16 units, binary values bytes.
  const std::size_t value_bytes = std::min(node.type == 1 ? value_length * 2 : value_length,
                                           end > p ? end - p : 0);
  node.value.assign(data.begin() + p, data.begin() + p + value_bytes);
  p = align4(p + value_bytes);
  while (p < end) {
    std::size_t after = 0;
    node.children.push_back(read_node(data, p, after));
    p = after;
  }
  next = align4(end);
  return node;
}

}  // namespace

std::vector<ResourceEntry> read_res(std::span<const std::uint8_t> file) {
  std::vector<ResourceEntry> entries;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::uint32_t data_size = le32(file, at);
    const std::uint32_t header_size = le32(file, at + 4);
    const std::size_t header_end = at + header_size;
    need(file, at, header_size);
    std::size_t p = at + 8;
    ResourceEntry entry;
    entry.type = read_id(file, p, header_end);
    entry.name = read_id(file, p, header_end);
    p = align4(p);
    // DataVersion (4), MemoryFlags (2), then the language.
    entry.language = le16(file, p + 6);
    need(file, header_end, data_size);
    entry.data.assign(file.begin() + header_end, file.begin() + header_end + data_size);
    const bool opening_marker = data_size == 0 && entry.type == ResourceId{.number = 0};
    if (!opening_marker) entries.push_back(std::move(entry));
    at = align4(header_end + data_size);
  }
  return entries;
}

const VersionNode* VersionNode::child(std::string_view wanted) const {
  for (const auto& c : children) {
    if (c.key == wanted) return &c;
  }
  return nullptr;
}

std::string VersionNode::text() const {
  std::size_t at = 0;
  return read_wide_text(value, at, value.size());
}

VersionNode read_version_info(std::span<const std::uint8_t> data) {
  std::size_t next = 0;
  return read_node(data, 0, next);
}

}  // namespace vemra::test
