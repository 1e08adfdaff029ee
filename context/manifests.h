// The permission manifests: the application's own permission set and the core catalogue.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vemra::context {

// The reserved name of the application's own manifest.
inline constexpr std::string_view kAppManifestName = "__app-acl__";

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> allow;  // command names
  std::vector<std::string> deny;   // command names
  bool operator==(const PermissionEntry&) const = default;
};

// A named list of permissions. In a list, an item holding ":" names another manifest's set
// ("core:path:default"); any other item is a permission of the same manifest.
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
  bool operator==(const PermissionSet&) const = default;
};
using DefaultSet = PermissionSet;  // identifier "default"

struct PermissionManifest {
  std::optional<DefaultSet> default_set;
  std::map<std::string, PermissionEntry, std::less<>> permissions;  // by identifier
  std::map<std::string, PermissionSet, std::less<>> named_sets;
  std::optional<nlohmann::json> scope_schema;
};

// By manifest name, byte order.
using ManifestTable = std::map<std::string, PermissionManifest, std::less<>>;

struct PermissionPair {
  std::string allow;
  std::string deny;
  bool operator==(const PermissionPair&) const = default;
};

// "allow-" / "deny-" + the command name with every "_" turned into "-".
PermissionPair permission_pair(std::string_view command);

// The shell's 30 own commands, the three of the maker's browser program among them.
std::span<const std::string_view> own_command_names();

// One allow/deny pair per command; the default set, when given, lists the allowing permissions
// of `default_commands` in that order.
PermissionManifest manifest_for_commands(
    std::span<const std::string_view> commands,
    std::optional<std::span<const std::string_view>> default_commands);

// "__app-acl__", "core" and the nine "core:<facility>" manifests.
ManifestTable build_manifest_table();

}  // namespace vemra::context
