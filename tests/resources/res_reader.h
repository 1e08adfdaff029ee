// Reads what a resource compiler wrote: the entries of a .res file and the tree of a
// version-information resource.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::test {

inline constexpr std::uint16_t kRtIcon = 3;
inline constexpr std::uint16_t kRtGroupIcon = 14;
inline constexpr std::uint16_t kRtVersion = 16;
inline constexpr std::uint16_t kRtManifest = 24;

// A resource type or name: a number, or a text (UTF-16 read as UTF-8).
struct ResourceId {
  std::optional<std::uint16_t> number;
  std::string text;
  bool operator==(const ResourceId&) const = default;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::vector<std::uint8_t> data;
};

// Every entry but the empty one that opens a 32-bit .res file; throws std::runtime_error.
std::vector<ResourceEntry> read_res(std::span<const std::uint8_t> file);

struct VersionNode {
  std::string key;
  std::uint16_t type = 0;          // 1: text value, 0: binary
  std::vector<std::uint8_t> value;
  std::vector<VersionNode> children;

  const VersionNode* child(std::string_view key) const;
  std::string text() const;  // the text value up to its terminating zero
};

// The VS_VERSION_INFO tree; throws std::runtime_error.
VersionNode read_version_info(std::span<const std::uint8_t> data);

}  // namespace vemra::test
