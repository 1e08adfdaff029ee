// The least a web-process extension does to carry bytes from a page to its UI process and back
// a reply: window.bareBytes(typed array or ArrayBuffer) answers a promise of the byte count the
// UI process saw. The yardstick of the shell's byte bodies; loaded by minimal_webkit_window only
// when it is asked for it, so its start-up stays the bare engine's.
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>

namespace {

// Keeps what the reply needs after send has returned. It owns one retain on the context and one
// protection on `resolve`; on_reply gives both back and deletes it.
struct Pending {
  JSGlobalContextRef context;
  JSObjectRef resolve;
};

// Settles the promise whatever comes back: a failed send, or a reply not shaped as expected,
// resolves with 0.
void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
  double size = 0;
  if (reply) {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    // The type is checked first because g_variant_get_uint64 accepts only an unsigned 64-bit
    // value, here the one member of a tuple.
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(t)")))
      size = static_cast<double>(g_variant_get_uint64(g_variant_get_child_value(parameters, 0)));
    g_object_unref(reply);
  }
  JSValueRef value = JSValueMakeNumber(pending->context, size);
  JSObjectCallAsFunction(pending->context, pending->resolve, nullptr, 1, &value, nullptr);
  // Given back only after the call, and before the context that the unprotect itself needs.
  JSValueUnprotect(pending->context, pending->resolve);
  JSGlobalContextRelease(pending->context);
  delete pending;
}

// Page script reaches this as send(bytes, resolve). The page to send through comes from the
// function object's private data, set in on_window_object_cleared.
JSValueRef send(JSContextRef context, JSObjectRef function, JSObjectRef, std::size_t count, const JSValueRef arguments[],
                JSValueRef*) {
  auto* page = static_cast<WebKitWebPage*>(JSObjectGetPrivate(function));
  if (count < 2 || !page) return JSValueMakeUndefined(context);
  JSObjectRef bytes = JSValueToObject(context, arguments[0], nullptr);
  const void* data = nullptr;
  std::size_t size = 0;
  if (JSValueGetTypedArrayType(context, arguments[0], nullptr) == kJSTypedArrayTypeArrayBuffer) {
    data = JSObjectGetArrayBufferBytesPtr(context, bytes, nullptr);
    size = JSObjectGetArrayBufferByteLength(context, bytes, nullptr);
  } else {
    // The pointer is to the start of the backing buffer, so the view's offset must be added: a
    // view starting at byte 16 would otherwise send the bytes from 0.
    data = static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(context, bytes, nullptr)) +
           JSObjectGetTypedArrayByteOffset(context, bytes, nullptr);
    size = JSObjectGetTypedArrayByteLength(context, bytes, nullptr);
  }
  // The bytes are copied here, so the page may change its array once send returns. A null pointer
  // becomes an empty array.
  GVariant* body = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data ? data : "", data ? size : 0, 1);
  auto* pending = new Pending{JSGlobalContextRetain(JSContextGetGlobalContext(context)),
                              JSValueToObject(context, arguments[1], nullptr)};
  // The collector does not look inside Pending, so without this `resolve` could be freed before
  // the reply arrives.
  JSValueProtect(context, pending->resolve);
  // The variants are floating references that the tuple and the message take over, so nothing is
  // unreferenced here.
  webkit_web_page_send_message_to_view(page, webkit_user_message_new("bare-bytes", g_variant_new_tuple(&body, 1)),
                                       nullptr, on_reply, pending);
  return JSValueMakeUndefined(context);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
#pragma GCC diagnostic pop
  // Created on the first call and shared by each later context.
  static JSClassRef send_class = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.callAsFunction = send;
    return JSClassCreate(&definition);
  }();
  JSObjectRef native = JSObjectMake(context, send_class, page);
  // The script's value is a function that takes the native send and keeps it in a closure, so the
  // page gets window.bareBytes but no global named send.
  JSStringRef source = JSStringCreateWithUTF8CString(
      "(function (send) { window.bareBytes = function (bytes) {"
      " return new Promise(function (resolve) { send(bytes, resolve); }); }; })");
  JSValueRef install = JSEvaluateScript(context, source, nullptr, nullptr, 1, nullptr);
  JSStringRelease(source);
  JSValueRef argument = native;
  if (install && JSValueIsObject(context, install))
    JSObjectCallAsFunction(context, JSValueToObject(context, install, nullptr), nullptr, 1, &argument, nullptr);
}

}  // namespace

// WebKit looks this function up by name, hence the C linkage and the export. The handler goes on
// the default script world, where the page's own scripts run; in another world they would not see
// window.bareBytes.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
