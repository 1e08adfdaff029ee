// The web-process side of the invoke channel. It installs the page API in every frame when the
// frame's window object is made, sends each call of a frame to the shell as one user message
// (the launch's key added here: it never enters a script world), settles the call's promise from
// the reply, and hands the shell's events to the listeners of the documents that registered them.
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>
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
  std::optional<std::string> origin;
  std::map<long long, Listener> listeners;
  long long next_listener = 1;

  ~Document() {
    for (auto& [id, listener] : listeners) g_object_unref(listener.handler);
    if (deliver) g_object_unref(deliver);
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

// A call waiting for its reply; the promise's functions and their context are held until it
// settles.
struct PendingCall {
  DocumentRef document;
  JSGlobalContextRef context;
  JSObjectRef resolve;
  JSObjectRef reject;
  PendingCall(DocumentRef d, JSContextRef c, JSObjectRef yes, JSObjectRef no)
      : document(std::move(d)), context(JSGlobalContextRetain(JSContextGetGlobalContext(c))), resolve(yes), reject(no) {
    JSValueProtect(context, resolve);
    JSValueProtect(context, reject);
  }
  ~PendingCall() {
    JSValueUnprotect(context, resolve);
    JSValueUnprotect(context, reject);
    JSGlobalContextRelease(context);
  }
};

void call_with(JSContextRef context, JSObjectRef function, JSValueRef argument) {
  JSObjectCallAsFunction(context, function, nullptr, 1, &argument, nullptr);
}

JSValueRef js_text(JSContextRef context, const char* text) {
  JSStringRef string = JSStringCreateWithUTF8CString(text);
  JSValueRef value = JSValueMakeString(context, string);
  JSStringRelease(string);
  return value;
}

void reject_with(JSContextRef context, JSObjectRef reject, const char* text) {
  call_with(context, reject, js_text(context, text));
}

// UTF-16 as UTF-8 into `out` (room for three bytes a unit); false at a lone surrogate. The
// engine's own conversion goes a character at a time, and a chunk is megabytes of ASCII.
bool utf8_from_utf16(const JSChar* in, std::size_t length, char* out, std::size_t& written) {
  char* at = out;
  std::size_t i = 0;
  for (;;) {
#if defined(__SSE2__)
    // Sixteen units at a time while they are ASCII.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (i + 16 <= length) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) != 0xFFFF)
        break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(a, b));
      at += 16;
      i += 16;
    }
#endif
    while (i + 8 <= length) {
      const JSChar any = in[i] | in[i + 1] | in[i + 2] | in[i + 3] | in[i + 4] | in[i + 5] | in[i + 6] | in[i + 7];
      if (any >= 0x80) break;
      for (int k = 0; k < 8; ++k) at[k] = static_cast<char>(in[i + k]);
      at += 8;
      i += 8;
    }
    if (i >= length) break;
    std::uint32_t code = in[i++];
    if (code >= 0xD800 && code <= 0xDFFF) {
      if (code > 0xDBFF || i >= length || in[i] < 0xDC00 || in[i] > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (in[i++] - 0xDC00u);
    }
    if (code < 0x80) {
      *at++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *at++ = static_cast<char>(0xC0 | (code >> 6));
      *at++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (code >> 12));
      *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (code >> 18));
      *at++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  written = static_cast<std::size_t>(at - out);
  return true;
}

// A string's text as UTF-8 bytes in a GVariant "ay"; nothing at a lone surrogate.
GVariant* utf8_bytes(JSStringRef string) {
  const std::size_t length = JSStringGetLength(string);
  auto* out = static_cast<char*>(g_malloc(length * 3 + 1));
  std::size_t written = 0;
  if (!utf8_from_utf16(JSStringGetCharactersPtr(string), length, out, written)) {
    g_free(out);
    return nullptr;
  }
  return g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, out, written, TRUE, g_free, out);
}

std::optional<std::string> utf8_text(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (!string) return std::nullopt;
  const std::size_t length = JSStringGetLength(string);
  std::string out(length * 3, '\0');
  std::size_t written = 0;
  const bool ok = utf8_from_utf16(JSStringGetCharactersPtr(string), length, out.data(), written);
  JSStringRelease(string);
  if (!ok) return std::nullopt;
  out.resize(written);
  return out;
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
  JSContextRef context = pending->context;
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(channel::kReplyType))) {
    reject_with(context, pending->reject, "the window is gone");
  } else {
    gboolean ok = FALSE;
    const char* text = nullptr;
    g_variant_get(parameters, "(b&s)", &ok, &text);
    if (ok) {
      JSStringRef json = JSStringCreateWithUTF8CString(text);
      JSValueRef value = JSValueMakeFromJSONString(context, json);
      JSStringRelease(json);
      call_with(context, pending->resolve, value ? value : JSValueMakeNull(context));
    } else {
      reject_with(context, pending->reject, text);
    }
  }
  if (reply) g_object_unref(reply);
}

// The engine's message of an exception: its `message`, else its text.
std::string exception_text(JSContextRef context, JSValueRef exception) {
  JSValueRef message = nullptr;
  if (JSValueIsObject(context, exception)) {
    JSStringRef name = JSStringCreateWithUTF8CString("message");
    message = JSObjectGetProperty(context, JSValueToObject(context, exception, nullptr), name, nullptr);
    JSStringRelease(name);
  }
  auto text = utf8_text(context, message && JSValueIsString(context, message) ? message : exception);
  return text ? *text : "the arguments have no JSON form";
}

// The call's payload: raw bytes for an ArrayBuffer or a typed array, else the arguments as JSON
// text. Nothing when the value has no JSON form (a cycle, a BigInt): `failure` says why.
GVariant* payload_of(JSContextRef context, JSValueRef args, bool& has_body, std::string& failure) {
  const auto bytes = [](const void* data, std::size_t size) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data ? data : "", data ? size : 0, 1);
  };
  const auto text = [](const char* json) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, json, std::strlen(json), 1);
  };
  if (JSValueIsUndefined(context, args) || JSValueIsNull(context, args)) return text("{}");
  const JSTypedArrayType type = JSValueGetTypedArrayType(context, args, nullptr);
  if (type == kJSTypedArrayTypeArrayBuffer) {
    JSObjectRef buffer = JSValueToObject(context, args, nullptr);
    has_body = true;
    return bytes(JSObjectGetArrayBufferBytesPtr(context, buffer, nullptr),
                 JSObjectGetArrayBufferByteLength(context, buffer, nullptr));
  }
  if (type != kJSTypedArrayTypeNone) {
    JSObjectRef view = JSValueToObject(context, args, nullptr);
    const auto* base = static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(context, view, nullptr));
    has_body = true;
    return bytes(base ? base + JSObjectGetTypedArrayByteOffset(context, view, nullptr) : nullptr,
                 JSObjectGetTypedArrayByteLength(context, view, nullptr));
  }
  JSValueRef exception = nullptr;
  JSStringRef json = JSValueCreateJSONString(context, args, 0, &exception);
  if (exception) {
    if (json) JSStringRelease(json);
    failure = exception_text(context, exception);
    return nullptr;
  }
  // A value JSON leaves out (a function) sends no arguments.
  if (!json) return text("{}");
  GVariant* payload = utf8_bytes(json);
  JSStringRelease(json);
  if (!payload) failure = "the arguments are no Unicode text";
  return payload;
}

JSValueRef native_call(JSContextRef context, JSObjectRef function, JSObjectRef, std::size_t count,
                       const JSValueRef arguments[], JSValueRef*) {
  JSValueRef undefined = JSValueMakeUndefined(context);
  if (count < 4 || !JSValueIsObject(context, arguments[2]) || !JSValueIsObject(context, arguments[3])) return undefined;
  JSObjectRef resolve = JSValueToObject(context, arguments[2], nullptr);
  JSObjectRef reject = JSValueToObject(context, arguments[3], nullptr);
  if (!JSObjectIsFunction(context, resolve) || !JSObjectIsFunction(context, reject)) return undefined;
  auto* ref = static_cast<DocumentRef*>(JSObjectGetPrivate(function));
  auto document = ref ? ref->lock() : nullptr;
  if (!document || !document->frame) return reject_with(context, reject, "the calling document is gone"), undefined;
  WebKitWebPage* page = webkit_web_extension_get_page(shell->extension, document->page_id);
  if (!page) return reject_with(context, reject, "the window is gone"), undefined;

  // A name that is no Unicode text cannot be sent.
  const auto name = utf8_text(context, arguments[0]);
  if (!name || name->find('\0') != std::string::npos)
    return reject_with(context, reject, "malformed command message"), undefined;
  bool has_body = false;
  std::string failure;
  GVariant* payload = payload_of(context, arguments[1], has_body, failure);
  if (!payload) return reject_with(context, reject, failure.c_str()), undefined;
  const char* uri = webkit_frame_get_uri(document->frame);
  // Made part by part: reading a format string costs more than the rest of the message.
  GVariant* parts[] = {
      g_variant_new_string(shell->key.c_str()),
      g_variant_new_uint64(shell->next_call++),
      g_variant_new_string(name->c_str()),
      g_variant_new_boolean(has_body),
      payload,
      g_variant_new_string(uri ? uri : ""),
      g_variant_new_string(document_origin(*document).c_str()),
  };
  GVariant* parameters = g_variant_new_tuple(parts, G_N_ELEMENTS(parts));
  auto* pending = new PendingCall(document, context, resolve, reject);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(channel::kCall, parameters), nullptr, on_reply,
                                       pending);
  return undefined;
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
  if (count == 2)
    function = jsc_value_new_function(context, name, callback, ref, forget_ref, answer, 2, JSC_TYPE_VALUE,
                                      JSC_TYPE_VALUE);
  else
    function = jsc_value_new_function(context, name, callback, ref, forget_ref, answer, 1, JSC_TYPE_VALUE);
  jsc_value_object_define_property_data(object, name, JSC_VALUE_PROPERTY_CONFIGURABLE, function);
  g_object_unref(function);
}

// The call function is made with the engine's C interface: the GLib one converts every string
// argument a character at a time, megabytes per chunk, and passing it undefined or null costs
// a hundred times a whole call.
JSClassRef call_class() {
  static JSClassRef made = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "ShellCall";
    definition.callAsFunction = native_call;
    definition.finalize = [](JSObjectRef object) { delete static_cast<DocumentRef*>(JSObjectGetPrivate(object)); };
    return JSClassCreate(&definition);
  }();
  return made;
}

void add_call_function(JSCValue* native, WebKitFrame* frame, WebKitScriptWorld* world,
                       const std::shared_ptr<Document>& document) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
#pragma GCC diagnostic pop
  if (!context) return;
  JSObjectRef call = JSObjectMake(context, call_class(), new DocumentRef(document));
  // Handed across through the global object for a moment: no page script has run yet.
  JSObjectRef global = JSContextGetGlobalObject(context);
  JSStringRef name = JSStringCreateWithUTF8CString("__vemraShellCall");
  JSObjectSetProperty(context, global, name, call, kJSPropertyAttributeDontEnum, nullptr);
  JSCValue* value = jsc_context_get_value(document->context, "__vemraShellCall");
  JSObjectDeleteProperty(context, global, name, nullptr);
  JSStringRelease(name);
  if (!value) return;
  jsc_value_object_define_property_data(native, "call", JSC_VALUE_PROPERTY_CONFIGURABLE, value);
  g_object_unref(value);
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
  add_call_function(native, frame, world, document);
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
