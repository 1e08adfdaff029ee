// The package identity answered to pages by the app facility.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemra::context {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build_metadata;
  bool operator==(const SemanticVersion&) const = default;
  std::string to_string() const;
};

// "1.2.3", then an optional "-pre.release" and an optional "+build.meta" (semver.org rules:
// numeric parts without leading zeros, non-empty dot-separated identifiers of [0-9A-Za-z-]).
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

struct PackageIdentity {
  std::string package_name;
  SemanticVersion package_version;
  std::string authors;
  std::string description;
  std::string code_name;
};

}  // namespace vemra::context
