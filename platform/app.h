// The web-view application shell: the app handle, its windows and the event loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/app_context.h"
#include "platform/event_registry.h"
#include "platform/result.h"
#include "platform/shared_state.h"
#include "platform/window.h"

namespace vemra::platform {

struct MonitorInfo {
  std::string name;
  Size size;
  Position position;
  Size work_area_size;
  Position work_area_position;
  double scale_factor = 1;
  bool primary = false;
};

struct WindowOptions {
  std::string label;
  std::string url;         // an external address; empty when `local_page` is set
  std::string local_page;  // an embedded asset, e.g. "index.html"
  std::string title;
  std::optional<Size> inner_size;
  std::optional<Size> min_inner_size;
  bool maximized = false;
  bool visible = true;
  bool focused = false;
  std::string init_script;
  bool init_script_main_frame_only = false;
};

class App {
 public:
  virtual ~App() = default;

  virtual const context::AppContext& context() const = 0;
  SharedState& shared_state() { return state_; }
  template <class T, class... Args>
  bool manage(Args&&... args) { return state_.manage<T>(std::forward<Args>(args)...); }
  template <class T>
  std::shared_ptr<T> state() const { return state_.state<T>(); }

  virtual Result<WindowHandle> build_window(const WindowOptions& options) = 0;
  virtual WindowHandle window(std::string_view label) = 0;

  // The labels of the open windows, in the order they were opened.
  virtual std::vector<std::string> window_labels() = 0;
  virtual std::vector<MonitorInfo> monitors() = 0;
  virtual std::optional<Position> cursor_position() = 0;
  // Whether the desktop prefers a dark theme.
  virtual bool prefers_dark_theme() = 0;

  // Sends an event to the pages of every window that listens to it.
  virtual bool emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;
  // Sends an event to the pages of one window.
  virtual bool emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) = 0;
  EventRegistry& event_registry() { return events_; }

  // Asks the event loop to end with `code`; callable from any thread. False when the request
  // cannot be delivered (the loop is already gone).
  virtual bool exit(int code) = 0;

 private:
  SharedState state_;
  EventRegistry events_;
};

// Runs once on the event-loop thread when the loop is ready. An error is fatal.
using SetupHook = std::function<Status(App&)>;

}  // namespace vemra::platform
