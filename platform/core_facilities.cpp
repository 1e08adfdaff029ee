#include "platform/core_facilities.h"

#include <algorithm>
#include <map>
#include <cstdlib>

#include "platform/app.h"
#include "platform/facility_args.h"
#include "platform/os.h"
#include "platform/path_facility.h"
#include "platform/path_text.h"

namespace vemra::platform {
namespace {

using nlohmann::json;

auto text_arg = facility_text_arg;
auto missing = reject_missing;

// The kind of package the running program was installed from.
json bundle_type() {
  if (std::getenv("APPIMAGE")) return "appimage";
  auto exe = current_executable();
  if (exe && path_to_utf8(exe.value()).starts_with("/usr/")) return "deb";
  return nullptr;
}

void call_app(App& app, InvokeCall& call, std::string_view command) {
  const auto& context = app.context();
  if (command == "name") return call.responder.resolve(context.package.package_name);
  if (command == "version") return call.responder.resolve(context.package.package_version.to_string());
  if (command == "identifier") return call.responder.resolve(context.config.identifier);
  if (command == "platform_version") return call.responder.resolve(kShellPlatformVersion);
  if (command == "bundle_type") return call.responder.resolve(bundle_type());
  if (command == "supports_multiple_windows") return call.responder.resolve(true);
  if (command == "register_listener" || command == "remove_listener") return call.responder.resolve(nullptr);
  call.responder.reject("app." + std::string(command) + " is not offered by this shell");
}

void call_event(App& app, InvokeCall& call, std::string_view command) {
  auto event = text_arg(call, "event");
  if (!event) return missing(call, "event");
  // Event names travel to pages as text a NUL would end.
  if (event->find('\0') != std::string::npos)
    return call.responder.reject("invalid argument `event` for command " + call.command +
                                 ": an event name cannot hold U+0000");
  const std::string window = call.window ? call.window->label() : std::string();
  const std::uint64_t document = call.origin.document;
  if (command == "listen") {
    auto handler = call.args.find("handler");
    if (handler == call.args.end() || !handler->is_number_integer()) return missing(call, "handler");
    app.event_registry().listen(window, document, *event, handler->get<long long>());
    return call.responder.resolve(*handler);
  }
  if (command == "unlisten") {
    auto id = call.args.find("eventId");
    if (id == call.args.end() || !id->is_number_integer()) return missing(call, "eventId");
    app.event_registry().unlisten(window, document, *event, id->get<long long>());
    return call.responder.resolve(nullptr);
  }
  const nlohmann::ordered_json payload = nlohmann::ordered_json::parse(
      call.args.is_object() && call.args.contains("payload") ? call.args["payload"].dump() : "null");
  if (command == "emit") {
    app.emit(*event, payload);
    return call.responder.resolve(nullptr);
  }
  if (command == "emit_to") {
    auto target = text_arg(call, "target");
    if (!target) return missing(call, "target");
    app.emit_to(*target, *event, payload);
    return call.responder.resolve(nullptr);
  }
  call.responder.reject("event." + std::string(command) + " is not offered by this shell");
}

json size_json(Size size) { return {{"width", size.width}, {"height", size.height}}; }
json position_json(Position position) { return {{"x", position.x}, {"y", position.y}}; }

json monitor_json(const MonitorInfo& monitor) {
  return {{"name", monitor.name.empty() ? json(nullptr) : json(monitor.name)},
          {"size", size_json(monitor.size)},
          {"position", position_json(monitor.position)},
          {"workArea", {{"size", size_json(monitor.work_area_size)}, {"position", position_json(monitor.work_area_position)}}},
          {"scaleFactor", monitor.scale_factor}};
}

bool contains(const MonitorInfo& monitor, double x, double y) {
  return x >= monitor.position.x && y >= monitor.position.y && x < monitor.position.x + monitor.size.width &&
         y < monitor.position.y + monitor.size.height;
}

// The window a window-facility call is about: its `label` argument, else the caller's own.
WindowHandle target_window(App& app, const InvokeCall& call) {
  if (auto label = text_arg(call, "label")) return app.window(*label);
  return call.window;
}

void call_window(App& app, InvokeCall& call, std::string_view command) {
  if (command == "get_all_windows") return call.responder.resolve(app.window_labels());
  if (command == "available_monitors") {
    json all = json::array();
    for (const auto& monitor : app.monitors()) all.push_back(monitor_json(monitor));
    return call.responder.resolve(all);
  }
  if (command == "primary_monitor") {
    for (const auto& monitor : app.monitors())
      if (monitor.primary) return call.responder.resolve(monitor_json(monitor));
    return call.responder.resolve(nullptr);
  }
  if (command == "monitor_from_point") {
    auto x = call.args.is_object() ? call.args.value("x", json()) : json();
    auto y = call.args.is_object() ? call.args.value("y", json()) : json();
    if (!x.is_number()) return missing(call, "x");
    if (!y.is_number()) return missing(call, "y");
    for (const auto& monitor : app.monitors())
      if (contains(monitor, x.get<double>(), y.get<double>())) return call.responder.resolve(monitor_json(monitor));
    return call.responder.resolve(nullptr);
  }
  if (command == "cursor_position") {
    auto position = app.cursor_position();
    if (!position) return call.responder.reject("the cursor position is not known");
    return call.responder.resolve(position_json(*position));
  }
  // Mobile-only notions: no activity or scene on the desktop.
  if (command == "activity_name" || command == "scene_identifier") return call.responder.resolve(nullptr);
  if (command == "theme") return call.responder.resolve(app.prefers_dark_theme() ? "dark" : "light");

  WindowHandle window = target_window(app, call);
  if (!window) return call.responder.reject("window not found");
  if (command == "internal_toggle_maximize") {
    auto state = window->state();
    if (!state) return call.responder.reject(state.error());
    Status toggled = state.value().maximized ? window->unmaximize() : window->maximize();
    if (!toggled) return call.responder.reject(toggled.error());
    return call.responder.resolve(nullptr);
  }
  auto state = window->state();
  if (!state) return call.responder.reject(state.error());
  const WindowState& s = state.value();
  if (command == "current_monitor") {
    for (const auto& monitor : app.monitors())
      if (contains(monitor, s.outer_position.x, s.outer_position.y)) return call.responder.resolve(monitor_json(monitor));
    return call.responder.resolve(nullptr);
  }
  const std::map<std::string_view, json> answers = {
      {"title", s.title},
      {"inner_size", size_json(s.inner_size)},
      {"outer_size", size_json(s.outer_size)},
      {"inner_position", position_json(s.inner_position)},
      {"outer_position", position_json(s.outer_position)},
      {"scale_factor", s.scale_factor},
      {"is_visible", s.visible},
      {"is_focused", s.focused},
      {"is_maximized", s.maximized},
      {"is_minimized", s.minimized},
      {"is_fullscreen", s.fullscreen},
      {"is_decorated", s.decorated},
      {"is_resizable", s.resizable},
      // The shell's windows are never pinned on top, disabled or denied any of these buttons.
      {"is_always_on_top", false},
      {"is_enabled", true},
      {"is_closable", true},
      {"is_maximizable", s.resizable},
      {"is_minimizable", true},
  };
  auto answer = answers.find(command);
  if (answer == answers.end()) return call.responder.reject("window." + std::string(command) + " is not offered by this shell");
  call.responder.resolve(answer->second);
}

void call_webview(App& app, InvokeCall& call, std::string_view command) {
  if (command == "get_all_webviews") {
    json all = json::array();
    // Each window holds one web view under its own label.
    for (const auto& label : app.window_labels()) all.push_back({{"label", label}, {"windowLabel", label}});
    return call.responder.resolve(all);
  }
  if (command == "internal_toggle_devtools") return call.responder.reject("developer tools are not offered by this shell");
  WindowHandle window = target_window(app, call);
  if (!window) return call.responder.reject("webview not found");
  auto state = window->state();
  if (!state) return call.responder.reject(state.error());
  if (command == "webview_position") return call.responder.resolve(position_json({}));
  if (command == "webview_size") return call.responder.resolve(size_json(state.value().inner_size));
  call.responder.reject("webview." + std::string(command) + " is not offered by this shell");
}

// The data channels carry a command's large answers; none of this shell's commands opens one,
// so every id is unknown.
void call_channel(InvokeCall& call, std::string_view command) {
  if (command != "fetch") return call.responder.reject("channel." + std::string(command) + " is not offered by this shell");
  auto id = call.args.is_object() ? call.args.find("id") : call.args.end();
  if (!call.args.is_object() || id == call.args.end() || !(id->is_number_integer() || id->is_string()))
    return missing(call, "id");
  call.responder.reject("data channel " + (id->is_string() ? id->get<std::string>() : id->dump()) + " not found");
}

}  // namespace

const std::vector<std::string_view>& registered_core_facilities() {
  static const std::vector<std::string_view> facilities = {"path",  "event",     "window", "webview",
                                                           "app",   "resources", "image",  "menu",
                                                           "channel"};
  return facilities;
}

bool core_facility_registered(std::string_view facility) {
  const auto& all = registered_core_facilities();
  return std::find(all.begin(), all.end(), facility) != all.end();
}

void call_core_facility(App& app, InvokeCall& call, std::string_view facility, std::string_view command) {
  if (facility == "app") return call_app(app, call, command);
  if (facility == "event") return call_event(app, call, command);
  if (facility == "window") return call_window(app, call, command);
  if (facility == "webview") return call_webview(app, call, command);
  if (facility == "path") return call_path(app, call, command);
  if (facility == "channel") return call_channel(call, command);
  call.responder.reject(std::string(facility) + "." + std::string(command) + " is not offered by this shell");
}

}  // namespace vemra::platform
