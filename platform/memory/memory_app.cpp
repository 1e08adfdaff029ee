/*
 * Stands in for real windows and a real application by keeping their state in memory. Operations
 * that change a window pass through one function that takes the lock, turns away a closed window,
 * logs the operation, applies a planted failure and only then changes the state. The application
 * finds windows by label and keeps their opening order in a separate list. Its lock may be held
 * while a window's is taken, never the other way round. Window handlers are copied under the lock
 * and called after it is released, so they can call back into the window.
 */
#include "platform/memory/memory_app.h"

namespace vemra::platform::memory {

MemoryWindow::MemoryWindow(std::string label, WindowOptions options) : label_(std::move(label)) {
  state_.url = options.url.empty() ? "vemrashell://localhost/" + options.local_page : options.url;
  state_.visible = options.visible;
  // A window that starts hidden is never focused, whatever the options ask.
  state_.focused = options.visible && options.focused;
  state_.maximized = options.maximized;
  if (options.inner_size) state_.inner_size = *options.inner_size;
  // Moved last, because the lines above still read `options`.
  state_.options = std::move(options);
}

// `change` runs with the mutex held, so it must touch state_ directly: calling a locking method of
// the same window would deadlock.
Status MemoryWindow::record(const std::string& operation, const std::function<void()>& change) {
  std::lock_guard lock(mutex_);
  if (state_.closed) return Failure{"the window is gone"};
  // Logged before the failure lookup, so a planted failure still shows in `calls`, while an
  // operation on a closed window does not.
  state_.calls.push_back(operation);
  auto failure = failures_.find(operation);
  if (failure != failures_.end()) return Failure{failure->second};
  if (change) change();
  return ok_status();
}

// Can be made to fail like the operations, but reading the address is not logged in `calls`.
Result<std::string> MemoryWindow::current_url() {
  std::lock_guard lock(mutex_);
  if (state_.closed) return Failure{"the window is gone"};
  auto failure = failures_.find("current_url");
  if (failure != failures_.end()) return Failure{failure->second};
  return state_.url;
}

Result<WindowState> MemoryWindow::state() {
  std::lock_guard lock(mutex_);
  if (state_.closed) return Failure{"the window is gone"};
  WindowState state;
  state.title = state_.options.title;
  state.visible = state_.visible;
  state.focused = state_.focused;
  state.maximized = state_.maximized;
  state.fullscreen = state_.fullscreen;
  state.decorated = state_.decorated;
  // There is no frame to measure, so both sizes are the same even when the window is decorated.
  state.inner_size = state.outer_size = state_.inner_size;
  return state;
}

Status MemoryWindow::show() { return record("show", [this] { state_.visible = true; }); }
Status MemoryWindow::focus() { return record("focus", [this] { state_.focused = true; }); }
// Only marks the window: later operations, a second close included, fail, but snapshot() still
// answers. No window event is sent.
Status MemoryWindow::close() { return record("close", [this] { state_.closed = true; }); }
Status MemoryWindow::set_decorated(bool decorated) {
  // The two directions have separate names, so a failure planted for "frameless" leaves
  // set_decorated(true) working.
  return record(decorated ? "framed" : "frameless", [this, decorated] { state_.decorated = decorated; });
}
Status MemoryWindow::maximize() { return record("maximize", [this] { state_.maximized = true; }); }
Status MemoryWindow::unmaximize() { return record("unmaximize", [this] { state_.maximized = false; }); }
Status MemoryWindow::set_fullscreen(bool fullscreen) {
  return record(fullscreen ? "fullscreen" : "unfullscreen", [this, fullscreen] { state_.fullscreen = fullscreen; });
}
Status MemoryWindow::set_inner_size(Size size) {
  return record("set_inner_size", [this, size] { state_.inner_size = size; });
}
Status MemoryWindow::center() { return record("center", [this] { ++state_.centred; }); }
Status MemoryWindow::clear_browsing_data() { return record("clear_browsing_data", [this] { ++state_.cleared; }); }
Status MemoryWindow::navigate(const std::string& url) { return record("navigate", [this, url] { state_.url = url; }); }
Status MemoryWindow::load_alternate_html(const std::string& html, const std::string& content_url) {
  // Capturing by reference is fine because record() runs the change before it returns.
  return record("load_alternate_html", [&] {
    state_.alternate_html = html;
    state_.alternate_url = content_url;
    state_.url = content_url;
  });
}

void MemoryWindow::on_load_failed(LoadFailedHandler handler) {
  std::lock_guard lock(mutex_);
  load_failed_ = std::move(handler);
}

// Adds a handler beside the earlier ones, whereas on_load_failed replaces its single one.
void MemoryWindow::on_event(EventHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

MemoryWindow::Snapshot MemoryWindow::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// A planted failure stays in force for every later call of that operation until cleared.
void MemoryWindow::fail(const std::string& operation, std::string text) {
  std::lock_guard lock(mutex_);
  if (text.empty())
    failures_.erase(operation);
  else
    failures_[operation] = std::move(text);
}

bool MemoryWindow::report_load_failure(const LoadFailure& failure) {
  LoadFailedHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = load_failed_;
  }
  // Without a handler the answer is false, as when the handler declines.
  return handler && handler(*this, failure);
}

void MemoryWindow::emit_event(WindowEventKind kind) {
  std::vector<EventHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  // Walks the copy: a handler added during the event hears only the next one.
  for (auto& handler : handlers) handler(WindowEvent{kind});
}

MemoryApp::MemoryApp(context::AppContext context) : context_(std::move(context)) {}

// A label is taken only while its window is open; after a close it can be built again, and the new
// window replaces the old one in the map.
Result<WindowHandle> MemoryApp::build_window(const WindowOptions& options) {
  std::lock_guard lock(mutex_);
  if (!build_failure_.empty()) return Failure{build_failure_};
  auto existing = windows_.find(options.label);
  if (existing != windows_.end() && !existing->second->snapshot().closed)
    return Failure{"a window labelled '" + options.label + "' already exists"};
  auto window = std::make_shared<MemoryWindow>(options.label, options);
  windows_[options.label] = window;
  // Keeps a reused label listed once and moves it to the end: after "main" closes and is rebuilt,
  // {main, about} becomes {about, main}.
  std::erase(opened_, options.label);
  opened_.push_back(options.label);
  return WindowHandle(window);
}

WindowHandle MemoryApp::window(std::string_view label) { return memory_window(label); }

std::vector<std::string> MemoryApp::window_labels() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> open;
  for (const auto& label : opened_)
    if (!windows_.at(label)->snapshot().closed) open.push_back(label);
  return open;
}

std::vector<MonitorInfo> MemoryApp::monitors() {
  return {MonitorInfo{.name = "memory", .size = {1920, 1080}, .work_area_size = {1920, 1080}, .primary = true}};
}

// A closed window counts as absent. The returned pointer keeps its window alive even after a
// rebuild replaces it in the map.
std::shared_ptr<MemoryWindow> MemoryApp::memory_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end() || it->second->snapshot().closed) return nullptr;
  return it->second;
}

// Only recorded, under an empty target; no window's handlers run.
bool MemoryApp::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  std::lock_guard lock(mutex_);
  emitted_.push_back(Emitted{std::string(event), payload, ""});
  return true;
}

// The label is not checked against the open windows, so an event for an unknown one is recorded
// too.
bool MemoryApp::emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) {
  std::lock_guard lock(mutex_);
  emitted_.push_back(Emitted{std::string(event), payload, std::string(label)});
  return true;
}

bool MemoryApp::exit(int code) {
  std::lock_guard lock(mutex_);
  // A refused exit leaves no trace in exit_requests().
  if (refuse_exit_) return false;
  exits_.push_back(code);
  return true;
}

std::vector<MemoryApp::Emitted> MemoryApp::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::vector<int> MemoryApp::exit_requests() const {
  std::lock_guard lock(mutex_);
  return exits_;
}

void MemoryApp::fail_builds(std::string text) {
  std::lock_guard lock(mutex_);
  build_failure_ = std::move(text);
}

void MemoryApp::refuse_exit(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_exit_ = refuse;
}

}  // namespace vemra::platform::memory
