#include "platform/gtk/gtk_app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <malloc.h>

#include <map>
#include <mutex>

#include "platform/call_dispatch.h"
#include "platform/fatal.h"
#include "platform/gtk/gtk_invoke.h"
#include "platform/gtk/gtk_loop.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/local_scheme.h"

namespace vemra::platform::gtk {

class GtkAppImpl : public App {
 public:
  explicit GtkAppImpl(GtkAppOptions options) : options_(std::move(options)) {}
  ~GtkAppImpl() override {
    if (web_context_) g_object_unref(web_context_);
  }

  Status init();
  int run();

  const context::AppContext& context() const override { return options_.context; }
  Result<WindowHandle> build_window(const WindowOptions& options) override;
  WindowHandle window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  std::vector<MonitorInfo> monitors() override;
  std::optional<Position> cursor_position() override;
  bool prefers_dark_theme() override;
  bool emit(std::string_view event, const nlohmann::ordered_json& payload) override;
  bool emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) override;
  bool exit(int code) override;

 private:
  Result<WindowHandle> build_on_loop(const WindowOptions& options);
  void forget_window(const std::string& label, const GtkWindowImpl* window);
  void end_subscriptions_on_commit(WebKitWebView* view, const std::string& label);
  void deliver_event(const std::string& label, std::string_view event, const nlohmann::ordered_json& payload);

  GtkAppOptions options_;
  WebKitWebContext* web_context_ = nullptr;
  std::unique_ptr<InvokeChannel> channel_;
  std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<GtkWindowImpl>, std::less<>> windows_;
  std::vector<std::string> opened_;  // labels in the order the windows were opened
  int exit_code_ = 0;
  bool quit_requested_ = false;
};

// Page calls bring megabytes each (update chunks): glibc would map and unmap every such buffer,
// or trim the freed heap at once, and each call would fault its pages in again. A few chunks'
// worth of freed memory is kept for the next call instead.
void keep_memory_for_large_calls() {
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
}

Status GtkAppImpl::init() {
  keep_memory_for_large_calls();
  if (!gtk_init_check(nullptr, nullptr)) return Failure{"cannot open the display"};
  const std::string& id = options_.context.config.identifier;
  // GTK's own start-up sets the window class from the program name; the desktop entry's
  // StartupWMClass is the identifier itself.
  gdk_set_program_class(id.c_str());
  // The per-user folders of the web view's data are named after the identifier.
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + id;
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + id;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  register_local_scheme(web_context_, &options_.context.assets);
  const auto& api = options_.context.page_api_scripts;
  Status extension = load_web_extension(web_context_, options_.invoke_key, api.empty() ? std::string() : api.front());
  if (!extension) return extension;
  channel_ = std::make_unique<InvokeChannel>(
      options_.invoke_key,
      ChannelHandlers{
          .refusal = [this](const InvokeCall& call) {
            return capability_refusal(context(), call.command, call.window ? call.window->label() : std::string(),
                                      call.origin);
          },
          .route = [this](InvokeCall& call) { dispatch_granted(*this, options_.invoke_handler, call); },
          .document_gone = [this](const std::string& window, std::uint64_t document) {
            event_registry().forget_document(window, document);
          },
      });
  return ok_status();
}

Result<WindowHandle> GtkAppImpl::build_window(const WindowOptions& options) {
  return EventLoop::instance().run<WindowHandle>([this, options] { return build_on_loop(options); });
}

Result<WindowHandle> GtkAppImpl::build_on_loop(const WindowOptions& options) {
  {
    std::lock_guard lock(windows_mutex_);
    if (windows_.count(options.label)) return Failure{"a window labelled '" + options.label + "' already exists"};
  }
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!options.init_script.empty()) {
    WebKitUserScript* user_script = webkit_user_script_new(
        options.init_script.c_str(),
        options.init_script_main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                            "user-content-manager", content, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
  const auto& icon = options_.context.default_window_icon;
  if (icon.width > 0 && icon.rgba.size() == static_cast<std::size_t>(icon.width * icon.height * 4)) {
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                  icon.width * 4);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
  }
  if (options.inner_size)
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(options.inner_size->width),
                                static_cast<int>(options.inner_size->height));
  if (options.min_inner_size)
    gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(options.min_inner_size->width),
                                static_cast<int>(options.min_inner_size->height));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (options.maximized) gtk_window_maximize(GTK_WINDOW(window));

  auto handle = std::make_shared<GtkWindowImpl>(options.label, window, view);
  end_subscriptions_on_commit(view, options.label);
  // The extension installs the page API in every frame before the window's own init script.
  channel_->install(view, handle);
  g_object_unref(content);
  GtkWindowImpl* raw = handle.get();
  handle->attach([this, raw](const std::string& label) { forget_window(label, raw); });
  {
    std::lock_guard lock(windows_mutex_);
    windows_.emplace(options.label, handle);
    opened_.push_back(options.label);
  }

  std::string address = options.url;
  if (!options.local_page.empty()) address = std::string(kLocalOrigin) + "/" + options.local_page;
  webkit_web_view_load_uri(view, address.c_str());
  if (options.visible) {
    gtk_widget_show_all(window);
    if (options.focused) gtk_window_present(GTK_WINDOW(window));
  }
  return WindowHandle(handle);
}

void GtkAppImpl::end_subscriptions_on_commit(WebKitWebView* view, const std::string& label) {
  struct Commit {
    GtkAppImpl* app;
    std::string label;
  };
  // A new document in the main frame ends every document of the view, and their subscriptions:
  // its own calls come after the commit on the same connection.
  const auto on_load = +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* commit = static_cast<Commit*>(data);
    commit->app->event_registry().forget_window(commit->label);
  };
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load), new Commit{this, label},
                        [](gpointer data, GClosure*) { delete static_cast<Commit*>(data); }, GConnectFlags{});
}

void GtkAppImpl::forget_window(const std::string& label, const GtkWindowImpl* window) {
  channel_->abandon(window);
  event_registry().forget_window(label);
  bool last = false;
  {
    std::lock_guard lock(windows_mutex_);
    windows_.erase(label);
    std::erase(opened_, label);
    last = windows_.empty();
  }
  // The process lives as long as one of its windows does.
  if (last) exit(0);
}

WindowHandle GtkAppImpl::window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end() || !it->second->alive()) return nullptr;
  return it->second;
}

std::vector<std::string> GtkAppImpl::window_labels() {
  std::lock_guard lock(windows_mutex_);
  return opened_;
}

std::vector<MonitorInfo> GtkAppImpl::monitors() {
  auto listed = EventLoop::instance().run<std::vector<MonitorInfo>>([]() -> Result<std::vector<MonitorInfo>> {
    std::vector<MonitorInfo> monitors;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return monitors;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      const double scale = gdk_monitor_get_scale_factor(monitor);
      GdkRectangle area, work;
      gdk_monitor_get_geometry(monitor, &area);
      gdk_monitor_get_workarea(monitor, &work);
      const char* model = gdk_monitor_get_model(monitor);
      monitors.push_back(MonitorInfo{
          .name = model ? model : "",
          .size = {area.width * scale, area.height * scale},
          .position = {area.x * scale, area.y * scale},
          .work_area_size = {work.width * scale, work.height * scale},
          .work_area_position = {work.x * scale, work.y * scale},
          .scale_factor = scale,
          .primary = monitor == primary || (!primary && i == 0),
      });
    }
    return monitors;
  });
  return listed ? listed.value() : std::vector<MonitorInfo>{};
}

std::optional<Position> GtkAppImpl::cursor_position() {
  auto found = EventLoop::instance().run<Position>([]() -> Result<Position> {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Failure{"no pointer"};
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return Position{static_cast<double>(x), static_cast<double>(y)};
  });
  if (!found) return std::nullopt;
  return found.value();
}

bool GtkAppImpl::prefers_dark_theme() {
  auto dark = EventLoop::instance().run<bool>([]() -> Result<bool> {
    GtkSettings* settings = gtk_settings_get_default();
    gboolean prefer = FALSE;
    if (settings) g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer, nullptr);
    return static_cast<bool>(prefer);
  });
  return dark && dark.value();
}

bool GtkAppImpl::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  std::string name(event);
  return EventLoop::instance().post([this, name, payload] {
    for (const std::string& label : event_registry().windows_listening(name)) deliver_event(label, name, payload);
  });
}

bool GtkAppImpl::emit_to(std::string_view label, std::string_view event, const nlohmann::ordered_json& payload) {
  std::string target(label), name(event);
  return EventLoop::instance().post([this, target, name, payload] { deliver_event(target, name, payload); });
}

void GtkAppImpl::deliver_event(const std::string& label, std::string_view event, const nlohmann::ordered_json& payload) {
  std::shared_ptr<GtkWindowImpl> target;
  {
    std::lock_guard lock(windows_mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end() || !it->second->alive()) return;
    target = it->second;
  }
  send_event(target->web_view(), std::string(event),
             payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool GtkAppImpl::exit(int code) {
  return EventLoop::instance().post([this, code] {
    if (quit_requested_) return;  // the first request decides the exit code
    quit_requested_ = true;
    exit_code_ = code;
    gtk_main_quit();
  });
}

int GtkAppImpl::run() {
  EventLoop::instance().start();
  EventLoop::instance().post([this] {
    if (!options_.setup) return;
    Status status = options_.setup(*this);
    if (!status) fatal(status.error());
  });
  gtk_main();
  EventLoop::instance().stop_and_drain();
  return exit_code_;
}

Result<int> run_gtk_app(GtkAppOptions options) {
  auto app = std::make_unique<GtkAppImpl>(std::move(options));
  Status status = app->init();
  if (!status) return status.failure();
  return app->run();
}

}  // namespace vemra::platform::gtk
