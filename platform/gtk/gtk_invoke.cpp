#include "platform/gtk/gtk_invoke.h"

#include <cstring>

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_loop.h"
#include "platform/gtk/gtk_window.h"

extern const unsigned char vemra_frame_bridge_js[];
extern const std::size_t vemra_frame_bridge_js_size;

namespace vemra::platform::gtk {
namespace {

constexpr const char* kWorld = "vemra-shell";
constexpr const char* kHandler = "vemraShell";
constexpr const char* kKeyPlaceholder = "__VEMRA_INVOKE_KEY__";

void add_script(WebKitUserContentManager* content, const std::string& source, const char* world) {
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

struct HandlerData {
  InvokeChannel* channel;
  std::weak_ptr<GtkWindowImpl> window;
};

}  // namespace

InvokeChannel::InvokeChannel(std::string invoke_key, const std::string& page_api,
                             std::function<void(InvokeCall&)> route)
    : key_(std::move(invoke_key)),
      frame_bridge_(reinterpret_cast<const char*>(vemra_frame_bridge_js), vemra_frame_bridge_js_size),
      route_(std::move(route)),
      values_(jsc_context_new()) {
  page_api_ = page_api;
  std::size_t at = page_api_.find(kKeyPlaceholder);
  if (at != std::string::npos) page_api_.replace(at, std::strlen(kKeyPlaceholder), nlohmann::json(key_).dump());
}

InvokeChannel::~InvokeChannel() { g_object_unref(values_); }

void InvokeChannel::install(WebKitUserContentManager* content, const std::shared_ptr<GtkWindowImpl>& window) {
  add_script(content, page_api_, nullptr);
  add_script(content, frame_bridge_, kWorld);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, kWorld);
  auto* data = new HandlerData{this, window};
  g_signal_connect_data(content, "script-message-with-reply-received::vemraShell", G_CALLBACK(on_message), data,
                        [](gpointer d, GClosure*) { delete static_cast<HandlerData*>(d); }, GConnectFlags{});
}

gboolean InvokeChannel::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer data) {
  auto* handler = static_cast<HandlerData*>(data);
  auto window = handler->window.lock();
  if (!window || !window->alive()) {
    webkit_script_message_reply_return_error_message(reply, "the window is gone");
    return TRUE;
  }
  handler->channel->receive(window, value, reply);
  return TRUE;
}

void InvokeChannel::receive(const std::shared_ptr<GtkWindowImpl>& window, JSCValue* value,
                            WebKitScriptMessageReply* reply) {
  char* text = jsc_value_to_json(value, 0);
  nlohmann::json envelope = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  nlohmann::json payload;
  if (envelope.is_object() && envelope.contains("payload") && envelope["payload"].is_string())
    payload = nlohmann::json::parse(envelope["payload"].get<std::string>(), nullptr, false);
  if (!payload.is_object() || !payload.contains("key") || payload["key"] != key_) {
    // Nothing else runs for a call without the launch's key.
    webkit_script_message_reply_return_error_message(reply, "invalid invoke key");
    return;
  }
  if (!payload.contains("cmd") || !payload["cmd"].is_string() || !envelope["frame"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "malformed command message");
    return;
  }

  InvokeCall call;
  call.command = payload["cmd"].get<std::string>();
  if (payload.contains("body") && payload["body"].is_string()) {
    gsize size = 0;
    guchar* bytes = g_base64_decode(payload["body"].get_ref<const std::string&>().c_str(), &size);
    call.body = std::string(reinterpret_cast<char*>(bytes), size);
    g_free(bytes);
    call.args = nlohmann::json();
  } else if (payload.contains("args")) {
    call.args = std::move(payload["args"]);
  }
  call.window = window;
  const std::string frame = envelope["frame"].get<std::string>();
  call.origin = frame.starts_with(std::string(kLocalScheme) + ":") ? CallOrigin{true, frame} : CallOrigin{false, frame};

  std::uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    pending_.emplace(id, Pending{window.get(), reply});
  }
  webkit_script_message_reply_ref(reply);
  call.responder = Responder([this, id](CommandResult result) {
    // Replies are sent from the event loop whatever thread answers.
    if (EventLoop::instance().on_loop_thread()) {
      answer(id, std::move(result));
      return;
    }
    auto shared = std::make_shared<CommandResult>(std::move(result));
    if (!EventLoop::instance().post([this, id, shared] { answer(id, std::move(*shared)); })) {
      // The loop is gone, and with it every page.
    }
  });
  route_(call);
}

void InvokeChannel::answer(std::uint64_t id, CommandResult result) {
  WebKitScriptMessageReply* reply = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;  // abandoned with its window
    reply = it->second.reply;
    pending_.erase(it);
  }
  if (result.ok()) {
    std::string json = result.value().dump();
    JSCValue* value = jsc_value_new_from_json(values_, json.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(reply, result.error().c_str());
  }
  webkit_script_message_reply_unref(reply);
}

void InvokeChannel::abandon(const GtkWindowImpl* window) {
  std::vector<WebKitScriptMessageReply*> replies;
  {
    std::lock_guard lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.window == window) {
        replies.push_back(it->second.reply);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto* reply : replies) {
    webkit_script_message_reply_return_error_message(reply, "the window is gone");
    webkit_script_message_reply_unref(reply);
  }
}

}  // namespace vemra::platform::gtk
