// A native window with its one web view. Handles may be used from any thread: the
// backend carries each call to the event loop and waits for it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"

namespace vemra::platform {

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Position {
  double x = 0;
  double y = 0;
  bool operator==(const Position&) const = default;
};

// What a window is like now, in physical pixels.
struct WindowState {
  std::string title;
  bool visible = false, focused = false, maximized = false, minimized = false, fullscreen = false;
  bool decorated = true, resizable = true;
  Size inner_size, outer_size;
  Position inner_position, outer_position;
  double scale_factor = 1;
};

enum class WindowEventKind { FocusGained, FocusLost, Destroyed };
struct WindowEvent {
  WindowEventKind kind;
};

// A failed top-level navigation, with the status numbered as the web-error statuses of the
// Windows web view (13 host name not resolved, 12 cannot connect, 7 timeout, 14 cancelled, ...).
struct LoadFailure {
  std::string failing_url;
  int web_error_status = 0;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;
  // The web view's current address; fails once the window is gone.
  virtual Result<std::string> current_url() = 0;

  virtual Result<WindowState> state() = 0;

  virtual Status show() = 0;
  virtual Status focus() = 0;
  virtual Status close() = 0;
  virtual Status set_decorated(bool decorated) = 0;
  virtual Status maximize() = 0;
  virtual Status unmaximize() = 0;
  virtual Status set_fullscreen(bool fullscreen) = 0;
  virtual Status set_inner_size(Size size) = 0;
  virtual Status center() = 0;
  virtual Status clear_browsing_data() = 0;
  virtual Status navigate(const std::string& url) = 0;

  // Shows a page of our own in place of the engine's error page; `content_url` stays the
  // document's address so its scripts can navigate on from there.
  virtual Status load_alternate_html(const std::string& html, const std::string& content_url) = 0;

  // Called on the event loop for every failed top-level navigation. Returning true means the
  // handler showed a page of its own, so the engine's built-in error page is suppressed.
  using LoadFailedHandler = std::function<bool(Window&, const LoadFailure&)>;
  virtual void on_load_failed(LoadFailedHandler handler) = 0;

  using EventHandler = std::function<void(const WindowEvent&)>;
  virtual void on_event(EventHandler handler) = 0;
};

using WindowHandle = std::shared_ptr<Window>;

}  // namespace vemra::platform
