#include "context/core_catalogue.h"

#include <array>

namespace vemra::context {

namespace {

using std::string_view_literals::operator""sv;

constexpr std::array kAppCommands = {
    "app_hide"sv,         "app_show"sv,
    "bundle_type"sv,      "default_window_icon"sv,
    "fetch_data_store_identifiers"sv, "identifier"sv,
    "name"sv,             "platform_version"sv,
    "register_listener"sv, "remove_data_store"sv,
    "remove_listener"sv,  "set_app_theme"sv,
    "set_dock_visibility"sv, "supports_multiple_windows"sv,
    "version"sv,
};
constexpr std::array kAppDefault = {
    "bundle_type"sv,     "identifier"sv,      "name"sv,
    "register_listener"sv, "remove_listener"sv, "supports_multiple_windows"sv,
    "version"sv,         "platform_version"sv,
};

constexpr std::array kEventCommands = {"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};

constexpr std::array kImageCommands = {"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};

constexpr std::array kMenuCommands = {
    "append"sv,          "create_default"sv,  "get"sv,
    "insert"sv,          "is_checked"sv,      "is_enabled"sv,
    "items"sv,           "new"sv,             "popup"sv,
    "prepend"sv,         "remove"sv,          "remove_at"sv,
    "set_accelerator"sv, "set_as_app_menu"sv, "set_as_help_menu_for_nsapp"sv,
    "set_as_window_menu"sv, "set_as_windows_menu_for_nsapp"sv, "set_checked"sv,
    "set_enabled"sv,     "set_icon"sv,        "set_text"sv,
    "text"sv,
};

constexpr std::array kPathCommands = {
    "basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
    "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv,
};

constexpr std::array kResourcesCommands = {"close"sv};

constexpr std::array kTrayCommands = {
    "get_by_id"sv,    "new"sv,          "remove_by_id"sv,
    "set_icon"sv,     "set_icon_as_template"sv, "set_icon_with_as_template"sv,
    "set_menu"sv,     "set_show_menu_on_left_click"sv, "set_temp_dir_path"sv,
    "set_title"sv,    "set_tooltip"sv,  "set_visible"sv,
};

constexpr std::array kWebviewCommands = {
    "clear_all_browsing_data"sv, "create_webview"sv,
    "create_webview_window"sv,   "get_all_webviews"sv,
    "internal_toggle_devtools"sv, "print"sv,
    "reparent"sv,                "set_webview_auto_resize"sv,
    "set_webview_background_color"sv, "set_webview_focus"sv,
    "set_webview_position"sv,    "set_webview_size"sv,
    "set_webview_zoom"sv,        "webview_close"sv,
    "webview_hide"sv,            "webview_position"sv,
    "webview_show"sv,            "webview_size"sv,
};
constexpr std::array kWebviewDefault = {
    "get_all_webviews"sv, "internal_toggle_devtools"sv, "webview_position"sv, "webview_size"sv,
};

constexpr std::array kWindowCommands = {
    "activity_name"sv,           "available_monitors"sv,
    "center"sv,                  "close"sv,
    "create"sv,                  "current_monitor"sv,
    "cursor_position"sv,         "destroy"sv,
    "get_all_windows"sv,         "hide"sv,
    "inner_position"sv,          "inner_size"sv,
    "internal_toggle_maximize"sv, "is_always_on_top"sv,
    "is_closable"sv,             "is_decorated"sv,
    "is_enabled"sv,              "is_focused"sv,
    "is_fullscreen"sv,           "is_maximizable"sv,
    "is_maximized"sv,            "is_minimizable"sv,
    "is_minimized"sv,            "is_resizable"sv,
    "is_visible"sv,              "maximize"sv,
    "minimize"sv,                "monitor_from_point"sv,
    "outer_position"sv,          "outer_size"sv,
    "primary_monitor"sv,         "request_user_attention"sv,
    "scale_factor"sv,            "scene_identifier"sv,
    "set_always_on_bottom"sv,    "set_always_on_top"sv,
    "set_background_color"sv,    "set_badge_count"sv,
    "set_badge_label"sv,         "set_closable"sv,
    "set_content_protected"sv,   "set_cursor_grab"sv,
    "set_cursor_icon"sv,         "set_cursor_position"sv,
    "set_cursor_visible"sv,      "set_decorations"sv,
    "set_effects"sv,             "set_enabled"sv,
    "set_focus"sv,               "set_focusable"sv,
    "set_fullscreen"sv,          "set_icon"sv,
    "set_ignore_cursor_events"sv, "set_max_size"sv,
    "set_maximizable"sv,         "set_min_size"sv,
    "set_minimizable"sv,         "set_overlay_icon"sv,
    "set_position"sv,            "set_progress_bar"sv,
    "set_resizable"sv,           "set_shadow"sv,
    "set_simple_fullscreen"sv,   "set_size"sv,
    "set_size_constraints"sv,    "set_skip_taskbar"sv,
    "set_theme"sv,               "set_title"sv,
    "set_title_bar_style"sv,     "set_visible_on_all_workspaces"sv,
    "show"sv,                    "start_dragging"sv,
    "start_resize_dragging"sv,   "theme"sv,
    "title"sv,                   "toggle_maximize"sv,
    "unmaximize"sv,              "unminimize"sv,
};
constexpr std::array kWindowDefault = {
    "activity_name"sv,   "available_monitors"sv, "current_monitor"sv,
    "cursor_position"sv, "get_all_windows"sv,    "inner_position"sv,
    "inner_size"sv,      "internal_toggle_maximize"sv, "is_always_on_top"sv,
    "is_closable"sv,     "is_decorated"sv,       "is_enabled"sv,
    "is_focused"sv,      "is_fullscreen"sv,      "is_maximizable"sv,
    "is_maximized"sv,    "is_minimizable"sv,     "is_minimized"sv,
    "is_resizable"sv,    "is_visible"sv,         "monitor_from_point"sv,
    "outer_position"sv,  "outer_size"sv,         "primary_monitor"sv,
    "scale_factor"sv,    "scene_identifier"sv,   "theme"sv,
    "title"sv,
};

// Facilities whose default set allows every command share one list.
constexpr std::array<CoreFacility, 9> kFacilities = {{
    {.name = "path", .commands = kPathCommands, .default_set = kPathCommands},
    {.name = "event", .commands = kEventCommands, .default_set = kEventCommands},
    {.name = "window", .commands = kWindowCommands, .default_set = kWindowDefault},
    {.name = "webview", .commands = kWebviewCommands, .default_set = kWebviewDefault},
    {.name = "app", .commands = kAppCommands, .default_set = kAppDefault},
    {.name = "image", .commands = kImageCommands, .default_set = kImageCommands},
    {.name = "resources", .commands = kResourcesCommands, .default_set = kResourcesCommands},
    {.name = "menu", .commands = kMenuCommands, .default_set = kMenuCommands},
    {.name = "tray", .commands = kTrayCommands, .default_set = kTrayCommands},
}};

}  // namespace

std::span<const CoreFacility> core_facilities() { return kFacilities; }

std::string core_manifest_name(std::string_view facility) {
  std::string name(kCoreManifestName);
  name += ':';
  name += facility;
  return name;
}

std::string core_command_key(std::string_view facility, std::string_view command) {
  std::string key = core_manifest_name(facility);
  key += '|';
  key += command;
  return key;
}

void add_core_catalogue(ManifestTable& table) {
  DefaultSet umbrella{.identifier = "default", .description = "", .permissions = {}};
  for (const auto& facility : kFacilities) {
    table.emplace(core_manifest_name(facility.name),
                  manifest_for_commands(facility.commands, facility.default_set));
    umbrella.permissions.push_back(core_manifest_name(facility.name) + ":default");
  }
  PermissionManifest core;
  core.default_set = std::move(umbrella);
  table.emplace(kCoreManifestName, std::move(core));
}

}  // namespace vemra::context
