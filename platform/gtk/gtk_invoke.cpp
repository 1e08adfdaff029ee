#include "platform/gtk/gtk_invoke.h"

#include <cstring>
#include <memory>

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

using JsValue = std::unique_ptr<JSCValue, decltype(&g_object_unref)>;

JsValue js(JSCValue* value) { return JsValue(value, &g_object_unref); }

// A string's UTF-8 bytes, embedded NULs kept.
std::string js_string(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// A string as an object, for its length and methods.
JsValue boxed(JSCContext* context, JSCValue* text) {
  auto object_type = js(jsc_context_get_value(context, "Object"));
  return js(jsc_value_function_call(object_type.get(), JSC_TYPE_VALUE, text, G_TYPE_NONE));
}

// The engine converts a string with a lone surrogate only up to it.
bool well_formed(JSCContext* context, JSCValue* boxed_text) {
  auto answer = js(jsc_value_object_invoke_method(boxed_text, "isWellFormed", G_TYPE_NONE));
  return !jsc_context_get_exception(context) && jsc_value_to_boolean(answer.get());
}

bool copy_text(JSCContext* context, JSCValue* value, std::string& out) {
  auto object = boxed(context, value);
  if (!well_formed(context, object.get())) return false;
  out = js_string(value);
  return true;
}

// A call is JSON text made by the page API, and an update chunk makes it megabytes long.
// nlohmann's lexer reads such text many times slower than the engine's own parser, so long
// text is parsed by the engine and its values copied out (for short text the engine calls of
// the copy cost more than they save). Only what copies out exactly goes that way: objects,
// arrays, booleans, null and well-formed strings, a few levels deep. A number (the engine keeps
// no integers) or a lone surrogate (which nlohmann refuses) leaves the whole text to nlohmann,
// so both ways give the same values.
constexpr double kLongPayload = 64 * 1024;
constexpr int kMaxCopyDepth = 32;

bool copy_js(JSCContext* context, JSCValue* value, int depth, nlohmann::json& out) {
  if (depth > kMaxCopyDepth) return false;
  if (jsc_value_is_null(value)) {
    out = nullptr;
    return true;
  }
  if (jsc_value_is_boolean(value)) {
    out = static_cast<bool>(jsc_value_to_boolean(value));
    return true;
  }
  if (jsc_value_is_string(value)) {
    std::string text;
    if (!copy_text(context, value, text)) return false;
    out = std::move(text);
    return true;
  }
  if (jsc_value_is_function(value) || !jsc_value_is_object(value)) return false;
  const bool array = jsc_value_is_array(value);
  // Object.entries gives the keys as strings, NULs and all, which property names as C text lose.
  auto object_type = js(jsc_context_get_value(context, "Object"));
  auto entries = js(jsc_value_object_invoke_method(object_type.get(), "entries", JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (jsc_context_get_exception(context) || !jsc_value_is_array(entries.get())) return false;
  auto length = js(jsc_value_object_get_property(entries.get(), "length"));
  const double count = jsc_value_to_double(length.get());
  out = array ? nlohmann::json::array() : nlohmann::json::object();
  for (unsigned i = 0; i < count; ++i) {
    auto entry = js(jsc_value_object_get_property_at_index(entries.get(), i));
    auto item = js(jsc_value_object_get_property_at_index(entry.get(), 1));
    nlohmann::json copied;
    if (!copy_js(context, item.get(), depth + 1, copied)) return false;
    if (array) {
      out.push_back(std::move(copied));
      continue;
    }
    auto key = js(jsc_value_object_get_property_at_index(entry.get(), 0));
    std::string name;
    if (!copy_text(context, key.get(), name)) return false;
    out[std::move(name)] = std::move(copied);
  }
  return true;
}

// The call's JSON text, a string of the message, as values; discarded when it is no JSON.
nlohmann::json parse_payload(JSCValue* payload) {
  JSCContext* context = jsc_value_get_context(payload);
  jsc_context_clear_exception(context);
  auto text = boxed(context, payload);
  if (!well_formed(context, text.get())) {
    jsc_context_clear_exception(context);
    return nlohmann::json();
  }
  auto length = js(jsc_value_object_get_property(text.get(), "length"));
  nlohmann::json values;
  bool copied = false;
  if (jsc_value_to_double(length.get()) > kLongPayload) {
    auto json_type = js(jsc_context_get_value(context, "JSON"));
    auto parsed = js(jsc_value_object_invoke_method(json_type.get(), "parse", JSC_TYPE_VALUE, payload, G_TYPE_NONE));
    copied = !jsc_context_get_exception(context) && copy_js(context, parsed.get(), 0, values);
  }
  jsc_context_clear_exception(context);
  if (copied) return values;
  return nlohmann::json::parse(js_string(payload), nullptr, false);
}

}  // namespace

InvokeChannel::InvokeChannel(std::string invoke_key, const std::string& page_api,
                             std::function<void(InvokeCall&)> route)
    : key_(std::move(invoke_key)),
      frame_bridge_(reinterpret_cast<const char*>(vemra_frame_bridge_js), vemra_frame_bridge_js_size),
      route_(std::move(route)) {
  page_api_ = page_api;
  std::size_t at = page_api_.find(kKeyPlaceholder);
  if (at != std::string::npos) page_api_.replace(at, std::strlen(kKeyPlaceholder), nlohmann::json(key_).dump());
}

InvokeChannel::~InvokeChannel() = default;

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
  // The envelope is read in place: only its payload, the call's JSON text, is parsed.
  const bool envelope = jsc_value_is_object(value) && !jsc_value_is_array(value);
  nlohmann::json payload;
  if (envelope) {
    auto text = js(jsc_value_object_get_property(value, "payload"));
    if (jsc_value_is_string(text.get())) payload = parse_payload(text.get());
  }
  if (!payload.is_object() || !payload.contains("key") || payload["key"] != key_) {
    // Nothing else runs for a call without the launch's key.
    webkit_script_message_reply_return_error_message(reply, "invalid invoke key");
    return;
  }
  auto frame_value = js(jsc_value_object_get_property(value, "frame"));
  if (!payload.contains("cmd") || !payload["cmd"].is_string() || !jsc_value_is_string(frame_value.get())) {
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
  const std::string frame = js_string(frame_value.get());
  call.origin = frame.starts_with(std::string(kLocalScheme) + ":") ? CallOrigin{true, frame} : CallOrigin{false, frame};

  std::uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    // No engine context of our own: the message's context lives as long as its reply is due.
    pending_.emplace(id, Pending{window.get(), reply, JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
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
  Pending pending{};
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;  // abandoned with its window
    pending = it->second;
    pending_.erase(it);
  }
  if (result.ok()) {
    std::string json = result.value().dump();
    JSCValue* value = jsc_value_new_from_json(pending.context, json.c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending.reply, result.error().c_str());
  }
  release(pending);
}

void InvokeChannel::release(const Pending& pending) {
  webkit_script_message_reply_unref(pending.reply);
  g_object_unref(pending.context);
}

void InvokeChannel::abandon(const GtkWindowImpl* window) {
  std::vector<Pending> abandoned;
  {
    std::lock_guard lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.window == window) {
        abandoned.push_back(it->second);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const Pending& pending : abandoned) {
    webkit_script_message_reply_return_error_message(pending.reply, "the window is gone");
    release(pending);
  }
}

}  // namespace vemra::platform::gtk
