// The invoke channel of the GTK backend, shell side: the web-process extension's set-up, the
// calls its frames send as user messages, their replies, and events to pages.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/invoke.h"

namespace vemra::platform::gtk {

class GtkWindowImpl;

// Points the web context at the extension (beside the installed program, else in the build
// tree) and hands it the launch's key and the page API script. Before the first web view.
Status load_web_extension(WebKitWebContext* context, const std::string& invoke_key, const std::string& page_api);

// Sends an event to every document of the view's page that listens to it.
void send_event(WebKitWebView* view, const std::string& event, const std::string& payload_json);

// What the channel hands on. Its calls carry no arguments yet when `refusal` judges them.
struct ChannelHandlers {
  // The capability check of a call whose key is right, attributed to the document that made it.
  std::function<std::optional<std::string>(const InvokeCall&)> refusal;
  // A call that passed it, its arguments read.
  std::function<void(InvokeCall&)> route;
  // A document that listened has left its window's frame.
  std::function<void(const std::string& window, std::uint64_t document)> document_gone;
};

class InvokeChannel {
 public:
  InvokeChannel(std::string invoke_key, ChannelHandlers handlers);
  ~InvokeChannel();

  // Takes the calls of a new window's web view.
  void install(WebKitWebView* view, const std::shared_ptr<GtkWindowImpl>& window);

  // Rejects every call still pending for the window; called when its web view goes away.
  void abandon(const GtkWindowImpl* window);

 private:
  struct Pending {
    const GtkWindowImpl* window;
    WebKitUserMessage* message;  // answered with webkit_user_message_send_reply
  };
  static gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer data);
  void receive(const std::shared_ptr<GtkWindowImpl>& window, WebKitUserMessage* message);
  void answer(std::uint64_t id, CommandResult result);  // on the event loop

  std::string key_;
  ChannelHandlers handlers_;
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Pending> pending_;
};

}  // namespace vemra::platform::gtk
