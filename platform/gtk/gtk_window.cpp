/*
 * Lets any thread drive one GTK window and its web view by running each operation on the event
 * loop. GTK signals arrive on that same thread, so the window's state needs no lock. Once
 * on_destroy clears alive_, operations that need the window fail instead of touching dead widgets.
 * Two kinds of request can be parked: a size set while the window is maximised or full screen
 * waits for on_window_state, and a URL asked for during a data clear waits for on_data_cleared.
 */
#include "platform/gtk/gtk_window.h"

#include <algorithm>

#include "platform/gtk/gtk_loop.h"
#include "platform/gtk/web_error_status.h"

namespace vemra::platform::gtk {
namespace {

constexpr const char* kWindowGone = "the window is gone";

}  // namespace

// Takes no reference on either widget, so alive_ is what tells whether the pointers may still be
// used. No signal reaches the object until attach has run.
GtkWindowImpl::GtkWindowImpl(std::string label, GtkWidget* window, WebKitWebView* view)
    : label_(std::move(label)), window_(window), view_(view) {}

GtkWindowImpl::~GtkWindowImpl() = default;

// The signals carry a plain pointer to this object, so its owner must keep it until the window has
// been destroyed.
void GtkWindowImpl::attach(std::function<void(const std::string&)> on_destroyed) {
  on_destroyed_ = std::move(on_destroyed);
  g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed_signal), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed_signal), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
}

// Blocks the caller until the operation has run, or runs it in place on the loop thread. The
// alive_ check happens on the loop because the window can be destroyed between the call and its
// turn. Holding self is also what lets the operations below capture a bare this.
Status GtkWindowImpl::on_loop(std::function<Status()> op) {
  // Keep the object alive until the loop has run the operation.
  auto self = shared_from_this();
  return EventLoop::instance().run<Done>([self, op = std::move(op)]() -> Status {
    if (!self->alive_) return Failure{kWindowGone};
    return op();
  });
}

Result<std::string> GtkWindowImpl::current_url() {
  auto self = shared_from_this();
  return EventLoop::instance().run<std::string>([self]() -> Result<std::string> {
    if (!self->alive_) return Failure{kWindowGone};
    // Null as long as the view has no address; the caller then gets an empty string.
    const char* uri = webkit_web_view_get_uri(self->view_);
    return std::string(uri ? uri : "");
  });
}

// GTK reports logical units, and sizes and positions are multiplied by the scale factor here: an
// 800 by 600 window at scale 2 answers 1600 by 1200.
Result<WindowState> GtkWindowImpl::state() {
  auto self = shared_from_this();
  return EventLoop::instance().run<WindowState>([self]() -> Result<WindowState> {
    if (!self->alive_) return Failure{kWindowGone};
    GtkWindow* window = GTK_WINDOW(self->window_);
    WindowState state;
    const char* title = gtk_window_get_title(window);
    state.title = title ? title : "";
    state.visible = gtk_widget_get_visible(self->window_);
    state.focused = gtk_window_is_active(window);
    state.decorated = gtk_window_get_decorated(window);
    state.resizable = gtk_window_get_resizable(window);
    state.scale_factor = gtk_widget_get_scale_factor(self->window_);
    const double scale = state.scale_factor;
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    state.inner_size = {width * scale, height * scale};
    // Stands in until the widget has a GdkWindow. Before that, the positions and the maximised,
    // minimised and full-screen flags keep their WindowState defaults.
    state.outer_size = state.inner_size;
    if (GdkWindow* gdk = gtk_widget_get_window(self->window_)) {
      GdkWindowState flags = gdk_window_get_state(gdk);
      state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
      state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
      state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
      int x = 0, y = 0;
      gdk_window_get_origin(gdk, &x, &y);
      state.inner_position = {x * scale, y * scale};
      // The frame extents include the window manager's decorations, which gives the outer position
      // and size; the origin above is that of the content.
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      state.outer_position = {frame.x * scale, frame.y * scale};
      state.outer_size = {frame.width * scale, frame.height * scale};
    }
    return state;
  });
}

// Shows the child widgets too; showing the window alone would leave a hidden web view hidden.
Status GtkWindowImpl::show() {
  return on_loop([this] {
    gtk_widget_show_all(window_);
    return ok_status();
  });
}

Status GtkWindowImpl::focus() {
  return on_loop([this] {
    gtk_window_present(GTK_WINDOW(window_));
    return ok_status();
  });
}

// Only asks, as the title bar's close button does. Success means the request was made; the end of
// the window is reported by on_destroy.
Status GtkWindowImpl::close() {
  return on_loop([this] {
    gtk_window_close(GTK_WINDOW(window_));
    return ok_status();
  });
}

Status GtkWindowImpl::set_decorated(bool decorated) {
  return on_loop([this, decorated] {
    gtk_window_set_decorated(GTK_WINDOW(window_), decorated);
    return ok_status();
  });
}

// A request to the window manager: state() can still report the old value right after this
// returns.
Status GtkWindowImpl::maximize() {
  return on_loop([this] {
    gtk_window_maximize(GTK_WINDOW(window_));
    return ok_status();
  });
}

Status GtkWindowImpl::unmaximize() {
  return on_loop([this] {
    gtk_window_unmaximize(GTK_WINDOW(window_));
    return ok_status();
  });
}

// Leaving full screen takes effect later as well, which is why a set_inner_size straight after it
// may still find the window held and park its size.
Status GtkWindowImpl::set_fullscreen(bool fullscreen) {
  return on_loop([this, fullscreen] {
    if (fullscreen)
      gtk_window_fullscreen(GTK_WINDOW(window_));
    else
      gtk_window_unfullscreen(GTK_WINDOW(window_));
    return ok_status();
  });
}

// Takes logical units and cuts fractions off, so 800.7 becomes 800.
Status GtkWindowImpl::set_inner_size(Size size) {
  return on_loop([this, size] {
    gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(size.width), static_cast<int>(size.height));
    GdkWindow* gdk = gtk_widget_get_window(window_);
    // Reads the state the window manager last reported, not the one last asked for. After
    // unmaximize() this can still be true, and the resize above may then be lost, so the size is
    // kept for on_window_state.
    const bool held = gdk && (gdk_window_get_state(gdk) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
    pending_size_ = held ? std::optional<Size>(size) : std::nullopt;
    // A new size drops an earlier deferred centring, so center() has to be called after
    // set_inner_size to apply to it.
    pending_center_ = false;
    asked_size_ = size;
    return ok_status();
  });
}

// Picks the size to centre by: the parked one, else the last one asked for, else the current one.
// After set_inner_size to 800 by 600, the first call uses 800 by 600 and the next asks GTK, unless
// a size is still parked.
Status GtkWindowImpl::center() {
  return on_loop([this]() -> Status {
    int width = 0, height = 0;
    if (pending_size_) {
      // The move below may have no effect while the window is held, so it is repeated once the
      // parked size has been applied.
      pending_center_ = true;
      width = static_cast<int>(pending_size_->width);
      height = static_cast<int>(pending_size_->height);
    } else if (asked_size_) {
      // gtk_window_get_size would still answer the old size: the resize asked for just before
      // is applied only when the configure event comes back.
      width = static_cast<int>(asked_size_->width);
      height = static_cast<int>(asked_size_->height);
    } else {
      gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    }
    // Used once: a later call must see a size the user has since dragged the window to.
    asked_size_.reset();
    return center_at(width, height);
  });
}

// Runs on every state change, including those unrelated to size. It acts only when the window is
// neither maximised nor full screen and a size is parked.
gboolean GtkWindowImpl::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const bool held = event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
  if (!held && window->pending_size_) {
    Size size = *window->pending_size_;
    // Cleared before the resize so that later state events do not apply the same size again.
    window->pending_size_.reset();
    gtk_window_resize(GTK_WINDOW(window->window_), static_cast<int>(size.width), static_cast<int>(size.height));
    // A window with no monitor to centre on keeps its place; the resize stands.
    if (window->pending_center_) (void)window->center_at(static_cast<int>(size.width), static_cast<int>(size.height));
    window->pending_center_ = false;
  }
  return FALSE;
}

Status GtkWindowImpl::center_at(int width, int height) {
  {
    // Uses the monitor the window is on, or the primary one before the window has a GdkWindow. A
    // display may name no primary monitor, hence the fallback to the first.
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                     : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return Failure{"no monitor to centre the window on"};
    // A size below the window's minimum is held at the minimum, so centre what will be shown.
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(window_, &minimum, nullptr);
    width = std::max(width, minimum.width);
    height = std::max(height, minimum.height);
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // In a work area at 0,30 of 1920 by 1050, an 800 by 600 window goes to x = 560 and y = 30 +
    // 225 = 255. A window wider than the area gets an offset to the left: 2000 wide gives x = -40.
    gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    return ok_status();
  }
}

// Returns as soon as the clear has begun. The counter goes up first, so a navigate that follows is
// parked. The heap-allocated weak pointer is freed by on_data_cleared and does not keep the window
// object alive meanwhile.
Status GtkWindowImpl::clear_browsing_data() {
  return on_loop([this] {
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view_);
    ++clears_running_;
    webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, on_data_cleared,
                                      new std::weak_ptr<GtkWindowImpl>(weak_from_this()));
    return ok_status();
  });
}

void GtkWindowImpl::on_data_cleared(GObject* manager, GAsyncResult* result, gpointer weak_self) {
  // Takes ownership at once, so the weak pointer is freed on every return path.
  std::unique_ptr<std::weak_ptr<GtkWindowImpl>> weak(static_cast<std::weak_ptr<GtkWindowImpl>*>(weak_self));
  // The page after the clear loads whatever the engine managed to clear: the caller was answered
  // when the clear began, and a partial clear leaves nothing else to do.
  (void)webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
  auto self = weak->lock();
  // With two clears running, the first to finish takes the counter from 2 to 1 and returns; the
  // second reaches 0 and loads the parked URL. The decrement must come before the URL test, so
  // that it happens even when nothing is parked.
  if (!self || --self->clears_running_ > 0 || !self->url_after_clear_) return;
  const std::string url = std::move(*self->url_after_clear_);
  self->url_after_clear_.reset();
  // The object may still be held by a handle although its window was destroyed during the clear.
  if (self->alive_) self->load_now(url);
}

void GtkWindowImpl::load_now(const std::string& url) { webkit_web_view_load_uri(view_, url.c_str()); }

// Only the newest URL is kept while a clear runs. Success means the load was started or parked; a
// failed load is reported through the load-failed signals.
Status GtkWindowImpl::navigate(const std::string& url) {
  return on_loop([this, url] {
    if (clears_running_ > 0)
      url_after_clear_ = url;
    else
      load_now(url);
    return ok_status();
  });
}

// The view shows the given text under content_url without fetching that address.
Status GtkWindowImpl::load_alternate_html(const std::string& html, const std::string& content_url) {
  return on_loop([this, html, content_url] {
    webkit_web_view_load_alternate_html(view_, html.c_str(), content_url.c_str(), nullptr);
    return ok_status();
  });
}

// The loop refuses a handler only once it has stopped, and then there is nothing left to report.
void GtkWindowImpl::on_load_failed(LoadFailedHandler handler) {
  // Does not use on_loop, so it also succeeds on a destroyed window. A new handler replaces the
  // previous one.
  auto self = shared_from_this();
  (void)EventLoop::instance().run<Done>([self, handler = std::move(handler)]() mutable -> Status {
    self->load_failed_ = std::move(handler);
    return ok_status();
  });
}

// As on_load_failed: a stopped loop has no events left to deliver.
void GtkWindowImpl::on_event(EventHandler handler) {
  auto self = shared_from_this();
  (void)EventLoop::instance().run<Done>([self, handler = std::move(handler)]() mutable -> Status {
    // Handlers add up, unlike the single load-failure handler, and are called in the order they
    // were added.
    self->event_handlers_.push_back(std::move(handler));
    return ok_status();
  });
}

// False means nobody took over, and the engine may show its own error page.
bool GtkWindowImpl::report_load_failure(const LoadFailure& failure) {
  if (!load_failed_) return false;
  return load_failed_(*this, failure);
}

void GtkWindowImpl::dispatch_event(WindowEventKind kind) {
  // A handler may add handlers; iterate over a copy.
  auto handlers = event_handlers_;
  for (auto& handler : handlers) handler(WindowEvent{kind});
}

// The engine answers a navigation it will not show (mailto:, tel:, an unknown scheme) with its
// own error page in place of the page that was there; a cancelled navigation leaves the page.
namespace {
bool keeps_the_page(int status) { return status == kOperationCanceled; }
}  // namespace

// TRUE keeps the engine's error page away. That happens when the handler took the failure, or when
// the load was merely cancelled and the old page should stay.
gboolean GtkWindowImpl::on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* err,
                                              gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  const LoadFailure failure{uri ? uri : "", web_error_status(err)};
  const bool handled = window->report_load_failure(failure);
  return handled || keeps_the_page(failure.web_error_status);
}

gboolean GtkWindowImpl::on_tls_failed_signal(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                             GTlsCertificateFlags flags, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  // Without a handler the signal is left to the engine's default treatment. With one, the result
  // is TRUE whatever the handler answered.
  if (!window->load_failed_) return FALSE;
  // Handled here in full, so the generic failure signal does not report it a second time.
  window->report_load_failure(LoadFailure{uri ? uri : "", web_error_status(flags)});
  return TRUE;
}

// FALSE, here and in on_focus_out, lets GTK's own focus handling run as well.
gboolean GtkWindowImpl::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowImpl*>(self)->dispatch_event(WindowEventKind::FocusGained);
  return FALSE;
}

gboolean GtkWindowImpl::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowImpl*>(self)->dispatch_event(WindowEventKind::FocusLost);
  return FALSE;
}

void GtkWindowImpl::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkWindowImpl*>(self);
  // Cleared before the event goes out, so a handler that calls back into the window gets an error
  // rather than a widget that is being destroyed.
  window->alive_ = false;
  window->dispatch_event(WindowEventKind::Destroyed);
  // The callback may drop the last handle of this object: nothing of it is used afterwards.
  auto callback = window->on_destroyed_;
  // The label and the callback are both local copies, because the call may free the members they
  // came from while it is still running.
  std::string label = window->label_;
  if (callback) callback(label);
}

}  // namespace vemra::platform::gtk
