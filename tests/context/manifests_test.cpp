// The own permission set and the core catalogue, against the counts and sets they must hold.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/core_catalogue.h"
#include "context/manifests.h"

namespace vemra::context {
namespace {

std::vector<std::string> strings(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

TEST(PermissionPair, FollowsTheNamingRule) {
  const struct {
    std::string_view command, allow, deny;
  } cases[] = {
      {"vemra_open_app_window", "allow-vemra-open-app-window", "deny-vemra-open-app-window"},
      {"vemra_signin_forget_here", "allow-vemra-signin-forget-here", "deny-vemra-signin-forget-here"},
      {"tts_speak", "allow-tts-speak", "deny-tts-speak"},
      {"ferlu_set_options", "allow-ferlu-set-options", "deny-ferlu-set-options"},
      {"close", "allow-close", "deny-close"},
      {"set_as_help_menu_for_nsapp", "allow-set-as-help-menu-for-nsapp",
       "deny-set-as-help-menu-for-nsapp"},
      {"a__b_", "allow-a--b-", "deny-a--b-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(permission_pair(c.command),
              (PermissionPair{.allow = std::string(c.allow), .deny = std::string(c.deny)}));
  }
}

TEST(ManifestTable, HoldsElevenManifestsInByteOrder) {
  const auto table = build_manifest_table();
  std::vector<std::string> names;
  for (const auto& [name, manifest] : table) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event",
                                             "core:image", "core:menu", "core:path",
                                             "core:resources", "core:tray", "core:webview",
                                             "core:window"}));
  for (const auto& [name, manifest] : table) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(manifest.named_sets.empty());
    EXPECT_FALSE(manifest.scope_schema.has_value());
  }
}

// Each entry carries one command, in allow or in deny, under the name the rule gives it.
void expect_pairs_for(const PermissionManifest& manifest, std::span<const std::string_view> commands) {
  EXPECT_EQ(manifest.permissions.size(), commands.size() * 2);
  for (const auto command : commands) {
    SCOPED_TRACE(command);
    const auto [allow, deny] = permission_pair(command);
    ASSERT_TRUE(manifest.permissions.contains(allow));
    ASSERT_TRUE(manifest.permissions.contains(deny));
    EXPECT_EQ(manifest.permissions.at(allow),
              (PermissionEntry{.identifier = allow, .allow = {std::string(command)}, .deny = {}}));
    EXPECT_EQ(manifest.permissions.at(deny),
              (PermissionEntry{.identifier = deny, .allow = {}, .deny = {std::string(command)}}));
  }
}

TEST(AppManifest, PairsEachOfTheThirtyOwnCommands) {
  const auto names = own_command_names();
  ASSERT_EQ(names.size(), 30u);
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 30u);
  for (const auto name : {"vemra_window_ctl", "tts_stop", "vemra_rd_start", "ferlu_devtools",
                          "ferlu_private_window", "vemra_sibrel_installed"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

  const auto table = build_manifest_table();
  const auto& app = table.at("__app-acl__");
  EXPECT_FALSE(app.default_set.has_value());
  expect_pairs_for(app, names);
}

TEST(CoreCatalogue, CountsPerFacility) {
  const struct {
    std::string_view facility;
    std::size_t commands, permissions, default_set;
  } cases[] = {
      {"app", 15, 30, 8},     {"event", 4, 8, 4},     {"image", 5, 10, 5},
      {"menu", 22, 44, 22},   {"path", 8, 16, 8},     {"resources", 1, 2, 1},
      {"tray", 12, 24, 12},   {"webview", 18, 36, 4}, {"window", 78, 156, 28},
  };
  const auto table = build_manifest_table();
  std::size_t commands = 0, permissions = 0, defaults = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facility);
    const auto facility = std::find_if(core_facilities().begin(), core_facilities().end(),
                                       [&](const auto& f) { return f.name == c.facility; });
    ASSERT_NE(facility, core_facilities().end());
    const auto& manifest = table.at(core_manifest_name(c.facility));
    EXPECT_EQ(facility->commands.size(), c.commands);
    EXPECT_EQ(std::set<std::string_view>(facility->commands.begin(), facility->commands.end()).size(),
              c.commands);
    EXPECT_EQ(manifest.permissions.size(), c.permissions);
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->permissions.size(), c.default_set);
    expect_pairs_for(manifest, facility->commands);
    commands += facility->commands.size();
    permissions += manifest.permissions.size();
    defaults += manifest.default_set->permissions.size();
  }
  EXPECT_EQ(core_facilities().size(), 9u);
  EXPECT_EQ(commands, 163u);
  EXPECT_EQ(permissions, 326u);
  EXPECT_EQ(defaults, 92u);
}

TEST(CoreCatalogue, UmbrellaNamesTheNineDefaultSetsInOrder) {
  const auto table = build_manifest_table();
  const auto& core = table.at("core");
  EXPECT_TRUE(core.permissions.empty());
  ASSERT_TRUE(core.default_set.has_value());
  EXPECT_EQ(core.default_set->identifier, "default");
  EXPECT_EQ(core.default_set->description, "");
  EXPECT_EQ(core.default_set->permissions,
            (std::vector<std::string>{"core:path:default", "core:event:default",
                                      "core:window:default", "core:webview:default",
                                      "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default",
                                      "core:tray:default"}));
  std::vector<std::string> order;
  for (const auto& facility : core_facilities()) order.push_back(core_manifest_name(facility.name) + ":default");
  EXPECT_EQ(order, core.default_set->permissions);
}

std::vector<std::string> allow_permissions(std::initializer_list<std::string_view> commands) {
  std::vector<std::string> out;
  for (const auto command : commands) out.push_back(permission_pair(command).allow);
  return out;
}

TEST(CoreCatalogue, DefaultSetsAreExactlyTheListedCommands) {
  const struct {
    std::string_view facility;
    std::vector<std::string> permissions;
  } cases[] = {
      {"app", allow_permissions({"bundle_type", "identifier", "name", "register_listener",
                                 "remove_listener", "supports_multiple_windows", "version",
                                 "platform_version"})},
      {"event", allow_permissions({"emit", "emit_to", "listen", "unlisten"})},
      {"image", allow_permissions({"from_bytes", "from_path", "new", "rgba", "size"})},
      {"menu", allow_permissions({"append", "create_default", "get", "insert", "is_checked",
                                  "is_enabled", "items", "new", "popup", "prepend", "remove",
                                  "remove_at", "set_accelerator", "set_as_app_menu",
                                  "set_as_help_menu_for_nsapp", "set_as_window_menu",
                                  "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled",
                                  "set_icon", "set_text", "text"})},
      {"path", allow_permissions({"basename", "dirname", "extname", "is_absolute", "join",
                                  "normalize", "resolve", "resolve_directory"})},
      {"resources", allow_permissions({"close"})},
      {"tray", allow_permissions({"get_by_id", "new", "remove_by_id", "set_icon",
                                  "set_icon_as_template", "set_icon_with_as_template", "set_menu",
                                  "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
                                  "set_tooltip", "set_visible"})},
      {"webview", allow_permissions({"get_all_webviews", "internal_toggle_devtools",
                                     "webview_position", "webview_size"})},
      {"window",
       allow_permissions({"activity_name", "available_monitors", "current_monitor",
                          "cursor_position", "get_all_windows", "inner_position", "inner_size",
                          "internal_toggle_maximize", "is_always_on_top", "is_closable",
                          "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                          "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                          "is_resizable", "is_visible", "monitor_from_point", "outer_position",
                          "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
                          "theme", "title"})},
  };
  const auto table = build_manifest_table();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facility);
    const auto& set = table.at(core_manifest_name(c.facility)).default_set;
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(set->identifier, "default");
    EXPECT_EQ(set->description, "");
    EXPECT_EQ(set->permissions, c.permissions);
  }
}

// The state-changing commands the check must refuse exist in the catalogue, outside the sets.
TEST(CoreCatalogue, StateChangingCommandsLieOutsideTheDefaultSets) {
  const struct {
    std::string_view facility;
    std::vector<std::string_view> commands;
  } cases[] = {
      {"app", {"app_show", "app_hide", "set_app_theme", "set_dock_visibility",
               "fetch_data_store_identifiers", "remove_data_store", "default_window_icon"}},
      {"window", {"set_title", "close", "minimize", "maximize", "unmaximize", "show", "hide",
                  "set_size", "set_position", "set_fullscreen", "set_focus", "start_dragging"}},
      {"webview", {"create_webview_window", "clear_all_browsing_data", "create_webview",
                   "set_webview_size", "set_webview_position", "set_webview_focus",
                   "webview_close", "reparent", "print", "set_webview_zoom"}},
  };
  for (const auto& c : cases) {
    const auto facility = std::find_if(core_facilities().begin(), core_facilities().end(),
                                       [&](const auto& f) { return f.name == c.facility; });
    ASSERT_NE(facility, core_facilities().end());
    const auto all = strings(facility->commands);
    const auto defaults = strings(facility->default_set);
    for (const auto command : c.commands) {
      SCOPED_TRACE(std::string(c.facility) + " " + std::string(command));
      EXPECT_NE(std::find(all.begin(), all.end(), command), all.end());
      EXPECT_EQ(std::find(defaults.begin(), defaults.end(), command), defaults.end());
    }
  }
}

TEST(CoreCommandKey, NamesFacilityAndCommand) {
  EXPECT_EQ(core_command_key("window", "title"), "core:window|title");
  EXPECT_EQ(core_command_key("path", "resolve_directory"), "core:path|resolve_directory");
  EXPECT_EQ(core_manifest_name("tray"), "core:tray");
}

}  // namespace
}  // namespace vemra::context
