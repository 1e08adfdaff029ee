// The in-memory backend: the application shell's interfaces without a display. Windows keep
// what was asked of them, so command logic runs here exactly as against GTK.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app.h"

namespace vemra::platform::memory {

class MemoryWindow : public Window {
 public:
  MemoryWindow(std::string label, WindowOptions options);

  std::string label() const override { return label_; }
  Result<std::string> current_url() override;
  Result<WindowState> state() override;
  Status show() override;
  Status focus() override;
  Status close() override;
  Status set_decorated(bool decorated) override;
  Status maximize() override;
  Status unmaximize() override;
  Status set_fullscreen(bool fullscreen) override;
  Status set_inner_size(Size size) override;
  Status center() override;
  Status clear_browsing_data() override;
  Status navigate(const std::string& url) override;
  Status load_alternate_html(const std::string& html, const std::string& content_url) override;
  void on_load_failed(LoadFailedHandler handler) override;
  void on_event(EventHandler handler) override;

  // Test side: what happened, and events from "the engine".
  struct Snapshot {
    WindowOptions options;
    std::string url;
    bool visible = false, focused = false, decorated = true, maximized = false, fullscreen = false;
    bool closed = false;
    Size inner_size;
    int centred = 0, cleared = 0;
    std::string alternate_html, alternate_url;
    std::vector<std::string> calls;  // operation names in order
  };
  Snapshot snapshot() const;
  // Makes the named operation fail with `text` ("" clears it).
  void fail(const std::string& operation, std::string text);
  // A failed top-level navigation; answers whether a handler showed a page of its own.
  bool report_load_failure(const LoadFailure& failure);
  void emit_event(WindowEventKind kind);

 private:
  Status record(const std::string& operation, const std::function<void()>& change = {});

  std::string label_;
  mutable std::mutex mutex_;
  Snapshot state_;
  std::map<std::string, std::string> failures_;
  LoadFailedHandler load_failed_;
  std::vector<EventHandler> handlers_;
};

class MemoryApp : public App {
 public:
  explicit MemoryApp(context::AppContext context);

  const context::AppContext& context() const override { return context_; }
  Result<WindowHandle> build_window(const WindowOptions& options) override;
  WindowHandle window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<Position> cursor_position() override { return std::nullopt; }
  bool prefers_dark_theme() override { return false; }
  bool emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  bool emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) override;
  bool exit(int code) override;

  struct Emitted {
    std::string event;
    nlohmann::ordered_json payload;
    std::string target;  // empty for every window
  };
  std::vector<Emitted> emitted() const;
  std::vector<int> exit_requests() const;
  std::shared_ptr<MemoryWindow> memory_window(std::string_view label);
  void fail_builds(std::string text);  // "" clears it
  void refuse_exit(bool refuse);

 private:
  context::AppContext context_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<MemoryWindow>, std::less<>> windows_;
  std::vector<std::string> opened_;
  std::vector<Emitted> emitted_;
  std::vector<int> exits_;
  std::string build_failure_;
  bool refuse_exit_ = false;
};

}  // namespace vemra::platform::memory
