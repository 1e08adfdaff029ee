#include "context/manifests.h"

#include <algorithm>
#include <array>

#include "context/core_catalogue.h"

namespace vemra::context {

namespace {

constexpr std::array<std::string_view, 30> kOwnCommands = {
    "vemra_app_ready",       "vemra_gate_open",        "vemra_gate_show",
    "vemra_open_app_window", "vemra_open_window",      "vemra_window_ctl",
    "tts_available",         "tts_speak",              "tts_stop",
    "vemra_signin_state",    "vemra_signin_share",     "vemra_signin_mint",
    "vemra_signin_forget",   "vemra_signin_forget_here", "vemra_update_begin",
    "vemra_update_chunk",    "vemra_update_install",   "vemra_sibrel_begin",
    "vemra_sibrel_chunk",    "vemra_sibrel_cancel",    "vemra_sibrel_install",
    "vemra_sibrel_installed", "vemra_sibrel_launch",   "vemra_rd_info",
    "vemra_rd_new_password", "vemra_rd_set_password",  "vemra_rd_start",
    "ferlu_devtools",        "ferlu_private_window",   "ferlu_set_options",
};

}  // namespace

PermissionPair permission_pair(std::string_view command) {
  std::string kebab(command);
  std::replace(kebab.begin(), kebab.end(), '_', '-');
  return {.allow = "allow-" + kebab, .deny = "deny-" + kebab};
}

std::span<const std::string_view> own_command_names() { return kOwnCommands; }

PermissionManifest manifest_for_commands(
    std::span<const std::string_view> commands,
    std::optional<std::span<const std::string_view>> default_commands) {
  PermissionManifest manifest;
  for (const auto command : commands) {
    auto [allow, deny] = permission_pair(command);
    manifest.permissions.emplace(
        allow, PermissionEntry{.identifier = allow, .allow = {std::string(command)}, .deny = {}});
    manifest.permissions.emplace(
        deny, PermissionEntry{.identifier = deny, .allow = {}, .deny = {std::string(command)}});
  }
  if (default_commands) {
    DefaultSet set{.identifier = "default", .description = "", .permissions = {}};
    for (const auto command : *default_commands)
      set.permissions.push_back(permission_pair(command).allow);
    manifest.default_set = std::move(set);
  }
  return manifest;
}

ManifestTable build_manifest_table() {
  ManifestTable table;
  table.emplace(kAppManifestName, manifest_for_commands(own_command_names(), std::nullopt));
  add_core_catalogue(table);
  return table;
}

}  // namespace vemra::context
