// A GTK window holding one WebKit web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/window.h"

namespace vemra::platform::gtk {

class GtkAppImpl;

class GtkWindowImpl : public Window, public std::enable_shared_from_this<GtkWindowImpl> {
 public:
  GtkWindowImpl(std::string label, GtkWidget* window, WebKitWebView* view);
  ~GtkWindowImpl() override;

  // Connects the window's signals; called once on the loop after construction.
  void attach(std::function<void(const std::string& label)> on_destroyed);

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

  WebKitWebView* web_view() const { return view_; }
  GtkWidget* widget() const { return window_; }
  bool alive() const { return alive_; }

 private:
  // Runs `op` on the event loop against the live window.
  Status on_loop(std::function<Status()> op);
  bool report_load_failure(const LoadFailure& failure);
  void dispatch_event(WindowEventKind kind);

  static gboolean on_load_failed_signal(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean on_tls_failed_signal(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                                       gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static void on_data_cleared(GObject* manager, GAsyncResult* result, gpointer weak_self);
  Status center_at(int width, int height);
  void load_now(const std::string& url);

  std::string label_;
  GtkWidget* window_;
  WebKitWebView* view_;
  std::atomic<bool> alive_{true};
  LoadFailedHandler load_failed_;
  std::vector<EventHandler> event_handlers_;
  std::function<void(const std::string&)> on_destroyed_;
  // A size asked for while the window manager still shows the window maximised or full screen:
  // applied again once it has left that state, which happens after our request.
  std::optional<Size> pending_size_;
  bool pending_center_ = false;
  // The size of the last set_inner_size, until a centre request has used it.
  std::optional<Size> asked_size_;
  // Clearing browsing data finishes later; a navigation asked for meanwhile waits for it, so
  // the next page never sees the data that was being cleared.
  int clears_running_ = 0;
  std::optional<std::string> url_after_clear_;
};

}  // namespace vemra::platform::gtk
