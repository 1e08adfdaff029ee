// The web-process side of the invoke channel. It installs the page API in every frame when the
// frame's window object is made, sends each call of a frame to the shell as one user message
// (the launch's key added here: it never enters a script world), settles the call's promise from
// the reply, and hands the shell's events to the listeners of the documents that registered them.
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/web-extension/channel_messages.h"

namespace {

namespace channel = vemra::platform::channel;

constexpr const char* kOwnWorld = "vemra-shell";

struct Listener {
  std::string event;
  JSCValue* handler;  // held until the listener or its document goes
};

// One document of one frame: a frame gets a new one each time its window object is made.
struct Document {
  guint64 page_id = 0;
  WebKitFrame* frame = nullptr;  // cleared when the frame goes
  JSCContext* context = nullptr;  // the page's own world
  JSCValue* deliver = nullptr;    // the page API's hand-over of one event to one listener
  JSCValue* no_args = nullptr;    // the page API's stand-in for arguments not given
  std::optional<std::string> origin;
  std::map<long long, Listener> listeners;
  long long next_listener = 1;

  ~Document() {
    for (auto& [id, listener] : listeners) g_object_unref(listener.handler);
    if (deliver) g_object_unref(deliver);
    if (no_args) g_object_unref(no_args);
    if (context) g_object_unref(context);
  }
};

struct Extension {
  WebKitWebExtension* extension = nullptr;
  std::string key;
  std::string page_api;
  WebKitScriptWorld* own_world = nullptr;
  std::map<WebKitFrame*, std::shared_ptr<Document>> documents;
  guint64 next_call = 1;
};

Extension* shell = nullptr;

using DocumentRef = std::weak_ptr<Document>;

// A call waiting for its reply; the promise's functions are held until it settles.
struct PendingCall {
  DocumentRef document;
  JSCValue* resolve;
  JSCValue* reject;
  ~PendingCall() {
    g_object_unref(resolve);
    g_object_unref(reject);
  }
};

void call_with(JSCValue* function, JSCValue* argument) {
  JSCValue* answer = jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE);
  if (answer) g_object_unref(answer);
  jsc_context_clear_exception(jsc_value_get_context(function));
}

void reject_with(JSCValue* reject, const char* text) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(reject), text);
  call_with(reject, value);
  g_object_unref(value);
}

// The caller's origin, read in the extension's own world: page scripts can redefine
// `origin` in theirs, and the frame's address gives a sandboxed frame its parent's origin.
const std::string& document_origin(Document& document) {
  if (document.origin) return *document.origin;
  std::string origin = channel::kOpaqueOrigin;
  if (JSCContext* own = webkit_frame_get_js_context_for_script_world(document.frame, shell->own_world)) {
    JSCValue* value = jsc_context_evaluate(own, "self.origin", -1);
    if (value && jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      origin = text;
      g_free(text);
    }
    if (value) g_object_unref(value);
    jsc_context_clear_exception(own);
    g_object_unref(own);
  }
  document.origin = std::move(origin);
  return *document.origin;
}

// A string's UTF-8 text, NULs kept.
std::string text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
  GError* failure = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &failure);
  if (failure) g_error_free(failure);
  // A document that went while its call was out has nobody left to answer.
  if (!pending->document.lock()) {
    if (reply) g_object_unref(reply);
    return;
  }
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::kReplyType))) {
    reject_with(pending->reject, "the window is gone");
  } else {
    gboolean ok = FALSE;
    const char* text = nullptr;
    g_variant_get(parameters, "(b&s)", &ok, &text);
    JSCContext* context = jsc_value_get_context(pending->resolve);
    JSCValue* value = ok ? jsc_value_new_from_json(context, text) : jsc_value_new_string(context, text);
    jsc_context_clear_exception(context);
    if (!value) value = jsc_value_new_null(context);
    call_with(ok ? pending->resolve : pending->reject, value);
    g_object_unref(value);
  }
  if (reply) g_object_unref(reply);
}

// The call's arguments: raw bytes for an ArrayBuffer or a typed array, JSON text otherwise.
// False with the engine's error text when the value has no JSON form (a cycle, a BigInt).
bool read_arguments(const Document& document, JSCValue* args, bool& has_body, std::string& bytes, char*& json,
                    std::string& failure) {
  // The engine hands over the same wrapper for the same value while one is held.
  if (args == document.no_args || jsc_value_is_undefined(args) || jsc_value_is_null(args)) {
    json = g_strdup("{}");
    return true;
  }
  if (jsc_value_is_array_buffer(args)) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(jsc_value_array_buffer_get_data(args, &size));
    has_body = true;
    bytes.assign(data ? data : "", data ? size : 0);
    return true;
  }
  if (jsc_value_is_typed_array(args)) {
    const auto* data = static_cast<const char*>(jsc_value_typed_array_get_data(args, nullptr));
    const gsize size = jsc_value_typed_array_get_size(args);
    has_body = true;
    bytes.assign(data ? data : "", data ? size : 0);
    return true;
  }
  JSCContext* context = jsc_value_get_context(args);
  json = jsc_value_to_json(args, 0);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    failure = jsc_exception_get_message(exception);
    jsc_context_clear_exception(context);
    g_free(json);
    json = nullptr;
    return false;
  }
  // A value JSON leaves out (a function) sends no arguments.
  if (!json) json = g_strdup("{}");
  return true;
}

void native_call(JSCValue* command, JSCValue* args, JSCValue* resolve, JSCValue* reject, gpointer data) {
  auto document = static_cast<DocumentRef*>(data)->lock();
  if (!jsc_value_is_function(resolve) || !jsc_value_is_function(reject)) return;
  if (!document || !document->frame) return reject_with(reject, "the calling document is gone");
  WebKitWebPage* page = webkit_web_extension_get_page(shell->extension, document->page_id);
  if (!page) return reject_with(reject, "the window is gone");

  bool has_body = false;
  std::string bytes;
  char* json = nullptr;
  std::string failure;
  if (!read_arguments(*document, args, has_body, bytes, json, failure)) return reject_with(reject, failure.c_str());
  if (!json) json = g_strdup("");
  // Text GVariant refuses is no text: a call whose name is not UTF-8 is not sent.
  const std::string name = text_of(command);
  if (!g_utf8_validate(json, -1, nullptr) || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) ||
      name.find('\0') != std::string::npos) {
    g_free(json);
    return reject_with(reject, "malformed command message");
  }
  const char* uri = webkit_frame_get_uri(document->frame);
  // Made part by part: reading a format string costs more than the rest of the message.
  GVariant* parts[] = {
      g_variant_new_string(shell->key.c_str()),
      g_variant_new_uint64(shell->next_call++),
      g_variant_new_string(name.c_str()),
      g_variant_new_boolean(has_body),
      g_variant_new_take_string(json),
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1),
      g_variant_new_string(uri ? uri : ""),
      g_variant_new_string(document_origin(*document).c_str()),
  };
  GVariant* parameters = g_variant_new_tuple(parts, G_N_ELEMENTS(parts));
  auto* pending = new PendingCall{document, JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject))};
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(channel::kCall, parameters), nullptr, on_reply,
                                       pending);
}

JSCValue* native_listen(JSCValue* event, JSCValue* handler, gpointer data) {
  auto document = static_cast<DocumentRef*>(data)->lock();
  JSCContext* context = jsc_value_get_context(event);
  if (!document) return jsc_value_new_number(context, 0);
  const long long id = document->next_listener++;
  document->listeners.emplace(id, Listener{text_of(event), JSC_VALUE(g_object_ref(handler))});
  return jsc_value_new_number(context, static_cast<double>(id));
}

void native_drop(JSCValue* id, gpointer data) {
  auto document = static_cast<DocumentRef*>(data)->lock();
  if (!document || !jsc_value_is_number(id)) return;
  auto it = document->listeners.find(static_cast<long long>(jsc_value_to_double(id)));
  if (it == document->listeners.end()) return;
  g_object_unref(it->second.handler);
  document->listeners.erase(it);
}

void forget_ref(gpointer data) { delete static_cast<DocumentRef*>(data); }

void add_function(JSCValue* object, const char* name, GCallback callback, const std::shared_ptr<Document>& document,
                  GType answer, unsigned count) {
  JSCContext* context = jsc_value_get_context(object);
  JSCValue* function = nullptr;
  auto* ref = new DocumentRef(document);
  if (count == 4)
    function = jsc_value_new_function(context, name, callback, ref, forget_ref, answer, 4, JSC_TYPE_VALUE,
                                      JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  else if (count == 2)
    function = jsc_value_new_function(context, name, callback, ref, forget_ref, answer, 2, JSC_TYPE_VALUE,
                                      JSC_TYPE_VALUE);
  else
    function = jsc_value_new_function(context, name, callback, ref, forget_ref, answer, 1, JSC_TYPE_VALUE);
  jsc_value_object_define_property_data(object, name, JSC_VALUE_PROPERTY_CONFIGURABLE, function);
  g_object_unref(function);
}

void on_frame_gone(gpointer, GObject* frame) {
  if (!shell) return;
  auto it = shell->documents.find(reinterpret_cast<WebKitFrame*>(frame));
  if (it == shell->documents.end()) return;
  it->second->frame = nullptr;
  shell->documents.erase(it);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  auto document = std::make_shared<Document>();
  document->page_id = webkit_web_page_get_id(page);
  document->frame = frame;
  document->context = webkit_frame_get_js_context_for_script_world(frame, world);
  // The frame's previous document, its listeners with it, goes now.
  auto [it, added] = shell->documents.insert_or_assign(frame, document);
  if (added) g_object_weak_ref(G_OBJECT(frame), on_frame_gone, nullptr);
  if (!document->context || shell->page_api.empty()) return;

  JSCValue* native = jsc_value_new_object(document->context, nullptr, nullptr);
  add_function(native, "call", G_CALLBACK(native_call), document, G_TYPE_NONE, 4);
  add_function(native, "listen", G_CALLBACK(native_listen), document, JSC_TYPE_VALUE, 2);
  add_function(native, "drop", G_CALLBACK(native_drop), document, G_TYPE_NONE, 1);
  JSCValue* install = jsc_context_evaluate_with_source_uri(document->context, shell->page_api.c_str(), -1,
                                                           "vemra-shell:page-api", 1);
  if (install && jsc_value_is_function(install)) {
    JSCValue* deliver = jsc_value_function_call(install, JSC_TYPE_VALUE, native, G_TYPE_NONE);
    if (deliver && jsc_value_is_function(deliver))
      document->deliver = deliver;
    else if (deliver)
      g_object_unref(deliver);
    JSCValue* none = jsc_value_object_get_property(native, "none");
    if (none && jsc_value_is_object(none))
      document->no_args = none;
    else if (none)
      g_object_unref(none);
  }
  if (install) g_object_unref(install);
  g_object_unref(native);
  jsc_context_clear_exception(document->context);
}

// An event of the shell: each document of this page that listens gets it, in its own world.
void deliver_event(WebKitWebPage* page, const char* name, const char* payload) {
  const guint64 page_id = webkit_web_page_get_id(page);
  std::vector<std::shared_ptr<Document>> listening;
  for (const auto& [frame, document] : shell->documents) {
    if (document->page_id != page_id || !document->deliver) continue;
    for (const auto& [id, listener] : document->listeners)
      if (listener.event == name) {
        listening.push_back(document);
        break;
      }
  }
  for (const auto& document : listening) {
    // Listeners may unlisten or navigate while the event goes round: hand it to those there now.
    std::vector<std::pair<long long, JSCValue*>> handlers;
    for (const auto& [id, listener] : document->listeners)
      if (listener.event == name) handlers.emplace_back(id, JSC_VALUE(g_object_ref(listener.handler)));
    JSCContext* context = document->context;
    JSCValue* value = jsc_value_new_from_json(context, payload);
    jsc_context_clear_exception(context);
    if (!value) value = jsc_value_new_null(context);
    JSCValue* event = jsc_value_new_string(context, name);
    for (auto& [id, handler] : handlers) {
      JSCValue* number = jsc_value_new_number(context, static_cast<double>(id));
      JSCValue* answer = jsc_value_function_call(document->deliver, JSC_TYPE_VALUE, handler, JSC_TYPE_VALUE, event,
                                                 JSC_TYPE_VALUE, number, JSC_TYPE_VALUE, value, G_TYPE_NONE);
      if (answer) g_object_unref(answer);
      jsc_context_clear_exception(context);
      g_object_unref(number);
      g_object_unref(handler);
    }
    g_object_unref(event);
    g_object_unref(value);
  }
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), channel::kEvent) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::kEventType))) return TRUE;
  const char* name = nullptr;
  const char* payload = nullptr;
  g_variant_get(parameters, "(&s&s)", &name, &payload);
  deliver_event(page, name, payload);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* data) {
  auto* init = const_cast<GVariant*>(data);
  // Without the launch's key there is no channel: the frames get no page API.
  if (!init || !g_variant_is_of_type(init, G_VARIANT_TYPE(vemra::platform::channel::kInitType))) return;
  const char* key = nullptr;
  const char* page_api = nullptr;
  g_variant_get(init, "(&s&s)", &key, &page_api);
  shell = new Extension{.extension = extension, .key = key, .page_api = page_api};
  shell->own_world = webkit_script_world_new_with_name(kOwnWorld);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
