// The invoke channel of the GTK backend: the page API, the frame bridge in the shell's own
// script world, and the one script message handler with reply that every page call goes through.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/invoke.h"

namespace vemra::platform::gtk {

class GtkWindowImpl;

class InvokeChannel {
 public:
  // `page_api` is the page API script with the key's place holder; `route` receives each call
  // whose key is right, attributed to the frame that made it.
  InvokeChannel(std::string invoke_key, const std::string& page_api, std::function<void(InvokeCall&)> route);
  ~InvokeChannel();

  // Adds the scripts and the message handler to a new web view's content manager.
  void install(WebKitUserContentManager* content, const std::shared_ptr<GtkWindowImpl>& window);

  // Rejects every call still pending for the window; called when its web view goes away.
  void abandon(const GtkWindowImpl* window);

 private:
  struct Pending {
    const GtkWindowImpl* window;
    WebKitScriptMessageReply* reply;
    JSCContext* context;  // the message's own script context, which makes the reply value
  };
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data);
  void receive(const std::shared_ptr<GtkWindowImpl>& window, JSCValue* value, WebKitScriptMessageReply* reply);
  void answer(std::uint64_t id, CommandResult result);  // on the event loop
  static void release(const Pending& pending);

  std::string key_;
  std::string page_api_;
  std::string frame_bridge_;
  std::function<void(InvokeCall&)> route_;
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Pending> pending_;
};

}  // namespace vemra::platform::gtk
