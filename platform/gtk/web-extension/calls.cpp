// Calls from a document to the shell: judged by the document whose page API made them, and
// answered only while that document is its frame's current one.
#include "platform/gtk/web-extension/calls.h"

#include <cstring>
#include <map>
#include <utility>

#include "platform/gtk/web-extension/channel_messages.h"
#include "platform/gtk/web-extension/events.h"
#include "platform/gtk/web-extension/js_text.h"

namespace vemra::web_extension {
namespace {

namespace channel = vemra::platform::channel;

// A call waiting for its reply; the promise's functions and their context are held until it
// settles.
struct PendingCall {
  // Weak, so a call still out does not keep its document alive; on_reply() locks it to learn
  // whether the document still exists.
  DocumentRef document;
  // Compared by address in abandon_calls() and never dereferenced.
  const Document* caller;
  // The global context, retained, because the context passed to a native function is good for that
  // invocation only, while protecting, calling and unprotecting the functions spans the whole
  // wait.
  JSGlobalContextRef context;
  JSObjectRef resolve;
  JSObjectRef reject;
  // Set for a `listen` call: it owns one protection of the handler, which on_reply() hands to the
  // listener on success and the destructor gives back otherwise.
  std::optional<Grant> grant;
  PendingCall(const std::shared_ptr<Document>& d, JSContextRef c, JSObjectRef yes, JSObjectRef no,
              std::optional<Grant> g)
      : document(d), caller(d.get()), context(JSGlobalContextRetain(JSContextGetGlobalContext(c))), resolve(yes),
        reject(no), grant(std::move(g)) {
    JSValueProtect(context, resolve);
    JSValueProtect(context, reject);
  }
  ~PendingCall() {
    // Still set here means the shell never granted the listener, so its handler is released along
    // with the promise's functions. The context goes last, since each unprotect needs it.
    if (grant) JSValueUnprotect(context, grant->handler);
    JSValueUnprotect(context, resolve);
    JSValueUnprotect(context, reject);
    JSGlobalContextRelease(context);
  }
  void fail(const char* text) const { call_with(context, reject, js_text(context, text)); }
};

// Keyed by the serial that travels as the callback's user data. An entry is taken out either by
// on_reply() or by abandon_calls(), and in both cases before its promise is settled, so a call
// settles once.
std::map<std::uint64_t, std::unique_ptr<PendingCall>> pending;
std::uint64_t next_serial = 1;

enum class Native { Call, Listen, Drop };

// The private data of one native function. The reference is weak because the document retains the
// global context that these functions live in: a strong one would form a cycle and neither would
// be freed.
struct NativeData {
  DocumentRef document;
  Native kind;
};

// Takes the call out of `pending`, then settles it by the first case that fits: the document left,
// no usable reply, an error from the shell, a value. A failed send gives a null reply, which
// unpack_reply() turns into nothing, so it ends as "the window is gone".
void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  GError* failure = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &failure);
  if (failure) g_error_free(failure);
  auto it = pending.find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data)));
  if (it == pending.end()) {  // settled already: its document went
    if (reply) g_object_unref(reply);
    return;
  }
  // Moved out before anything is settled: rejecting or resolving enters the engine, and code run
  // there may start or abandon calls and so change the map.
  std::unique_ptr<PendingCall> call = std::move(it->second);
  pending.erase(it);
  auto document = call->document.lock();
  auto answer = channel::unpack_reply(reply ? webkit_user_message_get_parameters(reply) : nullptr);
  // Tested before the answer is looked at, so a document that navigated away is rejected even when
  // the shell said yes, and gains no listener.
  if (!document || !is_current(*document)) {
    call->fail(kDocumentGone);
  } else if (!answer) {
    call->fail("the window is gone");
  } else if (!answer->ok) {
    call->fail(answer->text);
  } else {
    if (call->grant) {
      document->listeners.emplace(call->grant->id, Listener{std::move(call->grant->event), call->grant->handler});
      // Makes a later leave() tell the shell to drop this document's subscriptions.
      document->subscribed = true;
      call->grant.reset();  // the listener holds the handler now
    }
    JSContextRef context = call->context;
    JSStringRef json = JSStringCreateWithUTF8CString(answer->text);
    JSValueRef value = JSValueMakeFromJSONString(context, json);
    JSStringRelease(json);
    // Text that does not parse as JSON yields a null pointer, and the promise then resolves with
    // null instead of staying open.
    call_with(context, call->resolve, value ? value : JSValueMakeNull(context));
  }
  // Released last, because `answer->text` points into the reply's parameters.
  if (reply) g_object_unref(reply);
}

// The engine's message of an exception: its `message`, else its text.
std::string exception_text(JSContextRef context, JSValueRef exception) {
  // A thrown string is not an object and is used as it stands; an Error gives its `message`. An
  // object whose `message` is missing or not a string is converted to text whole.
  JSValueRef message = nullptr;
  if (JSValueIsObject(context, exception)) {
    JSStringRef name = JSStringCreateWithUTF8CString("message");
    message = JSObjectGetProperty(context, JSValueToObject(context, exception, nullptr), name, nullptr);
    JSStringRelease(name);
  }
  auto text = utf8_text(context, message && JSValueIsString(context, message) ? message : exception);
  return text ? *text : "";
}

// Why JSON.stringify could not write the arguments, as a developer can act on it. The engine
// gives up on deep nesting long before its stack does, well past the shell's own limit.
std::string why_not_json(JSContextRef context, JSValueRef exception) {
  const std::string engine = exception_text(context, exception);
  if (engine == "Maximum call stack size exceeded.") return "nested deeper than 512 levels";
  if (engine.find("cyclic") != std::string::npos) return "a cyclic value";
  // A toJSON that throws new Error("no") ends here as "a value JSON cannot write (no)".
  return "a value JSON cannot write (" + engine + ")";
}

// The call's payload: raw bytes for an ArrayBuffer or a typed array, else the arguments as JSON
// text. Nothing when the arguments cannot be sent: `failure` says why.
GVariant* payload_of(JSContextRef context, JSValueRef args, bool& has_body, std::string& failure) {
  // The bytes are copied into the variant, so the page may change its buffer afterwards. A null
  // pointer, whatever its size, becomes an empty array.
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
  // The engine returns the start of the backing buffer, not of the view, hence the offset: for new
  // Uint8Array(8).subarray(2, 6) this sends 4 bytes starting at base + 2.
  if (type != kJSTypedArrayTypeNone) {
    JSObjectRef view = JSValueToObject(context, args, nullptr);
    const auto* base = static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(context, view, nullptr));
    has_body = true;
    return bytes(base ? base + JSObjectGetTypedArrayByteOffset(context, view, nullptr) : nullptr,
                 JSObjectGetTypedArrayByteLength(context, view, nullptr));
  }
  JSValueRef exception = nullptr;
  // Can run page code through toJSON and getters, so whatever the caller knew about the document
  // before this has to be checked again.
  JSStringRef json = JSValueCreateJSONString(context, args, 0, &exception);
  if (exception) {
    if (json) JSStringRelease(json);
    failure = why_not_json(context, exception);
    return nullptr;
  }
  // A value JSON leaves out (a function) sends no arguments.
  if (!json) return text("{}");
  GVariant* payload = utf8_bytes(json);
  JSStringRelease(json);
  // A null payload is what tells native_call() to reject; `failure` is set on each path that
  // returns one.
  if (!payload) failure = "a lone surrogate";
  return payload;
}

bool is_function(JSContextRef context, JSValueRef value) {
  return JSValueIsObject(context, value) && JSObjectIsFunction(context, JSValueToObject(context, value, nullptr));
}

// The one entry point behind call, listen and drop, told apart by the function's private data. It
// returns undefined in every case: results and errors reach the page through resolve and reject.
JSValueRef native_call(JSContextRef context, JSObjectRef function, JSObjectRef, std::size_t count,
                       const JSValueRef arguments[], JSValueRef*) {
  JSValueRef undefined = JSValueMakeUndefined(context);
  auto* native = static_cast<NativeData*>(JSObjectGetPrivate(function));
  // The promise's functions are the last two arguments: for drop(id, resolve, reject) indexes 1
  // and 2, for the others 2 and 3. Without both there is nothing to settle, so the call is
  // ignored.
  const std::size_t wanted = native && native->kind == Native::Drop ? 3 : 4;
  if (!native || count < wanted || !is_function(context, arguments[wanted - 2]) ||
      !is_function(context, arguments[wanted - 1]))
    return undefined;
  JSObjectRef resolve = JSValueToObject(context, arguments[wanted - 2], nullptr);
  JSObjectRef reject = JSValueToObject(context, arguments[wanted - 1], nullptr);
  const auto gone = [&] { return call_with(context, reject, js_text(context, kDocumentGone)), undefined; };
  // The lock holds the document for the rest of this function, even if page code run below makes
  // its frame forget it.
  auto document = native->document.lock();
  if (!document) return gone();

  if (native->kind == Native::Drop) {
    if (!is_current(*document)) return gone();
    auto request = drop_listener(*document, arguments[0]);
    // With no request to send, the promise resolves with null at once and the shell hears nothing.
    if (!request) return call_with(context, resolve, JSValueMakeNull(context)), undefined;
    WebKitWebPage* page = webkit_web_extension_get_page(extension().extension, document->page_id);
    if (!page) return call_with(context, reject, js_text(context, "the window is gone")), undefined;
    send_call(context, document, page, "core:event|unlisten", false, request, resolve, reject);
    return undefined;
  }

  // ToString and toJSON run page code, which may take the document away: judged after them.
  const char* command = native->kind == Native::Listen ? "core:event|listen" : nullptr;
  std::optional<std::string> name;
  if (!command) {
    name = utf8_text(context, arguments[0]);
    // The command travels as a C string, so "a\0b" would reach the shell as "a"; such names are
    // refused.
    if (!name || name->find('\0') != std::string::npos)
      return call_with(context, reject, js_text(context, "malformed command message")), undefined;
    // Points into `name`, which has to stay alive and unchanged until send_call() has packed it.
    command = name->c_str();
  }
  bool has_body = false;
  std::string failure;
  std::optional<Grant> grant;
  GVariant* payload = nullptr;
  if (native->kind == Native::Listen)
    payload = listen_request(*document, context, arguments[0], arguments[1], grant, failure);
  else
    payload = payload_of(context, arguments[1], has_body, failure);
  if (!payload) {
    const std::string text = "invalid argument `" + std::string(native->kind == Native::Listen ? "event" : "args") +
                             "` for command " + command + ": " + failure;
    return call_with(context, reject, js_text(context, text.c_str())), undefined;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(extension().extension, document->page_id);
  if (!is_current(*document) || !page) {
    // The payload is still floating, so it is sunk first and then freed. No PendingCall has taken
    // the grant over yet, so its handler is unprotected by hand.
    g_variant_unref(g_variant_ref_sink(payload));
    if (grant) JSValueUnprotect(context, grant->handler);
    return page ? gone() : (call_with(context, reject, js_text(context, "the window is gone")), undefined);
  }
  send_call(context, document, page, command, has_body, payload, resolve, reject, std::move(grant));
  return undefined;
}

// The native functions are made with the engine's C interface: the GLib one converts every
// string argument a character at a time, megabytes per chunk, and passing it undefined or null
// costs a hundred times a whole call.
JSClassRef native_class() {
  static JSClassRef made = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "ShellNative";
    definition.callAsFunction = native_call;
    // Runs when the engine collects the function object, which owns its NativeData.
    definition.finalize = [](JSObjectRef object) { delete static_cast<NativeData*>(JSObjectGetPrivate(object)); };
    return JSClassCreate(&definition);
  }();
  return made;
}

void set(JSContextRef context, JSObjectRef object, const char* name, JSValueRef value) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  JSObjectSetProperty(context, object, key, value, kJSPropertyAttributeDontEnum, nullptr);
  JSStringRelease(key);
}

}  // namespace

// An exception thrown by `function` is dropped, as no place to store it is passed.
void call_with(JSContextRef context, JSObjectRef function, JSValueRef argument) {
  JSObjectCallAsFunction(context, function, nullptr, 1, &argument, nullptr);
}

// The script evaluates to an installer function, which is called with the three natives and
// returns the `deliver` function. If either step gives something else, `deliver` stays null.
void install_page_api(const std::shared_ptr<Document>& document) {
  JSContextRef context = document->global;
  JSObjectRef native = JSObjectMake(context, nullptr, nullptr);
  set(context, native, "call", JSObjectMake(context, native_class(), new NativeData{document, Native::Call}));
  set(context, native, "listen", JSObjectMake(context, native_class(), new NativeData{document, Native::Listen}));
  set(context, native, "drop", JSObjectMake(context, native_class(), new NativeData{document, Native::Drop}));
  JSStringRef script = JSStringCreateWithUTF8CString(extension().page_api.c_str());
  JSStringRef source = JSStringCreateWithUTF8CString("vemra-shell:page-api");
  JSValueRef install = JSEvaluateScript(context, script, nullptr, source, 1, nullptr);
  JSStringRelease(source);
  JSStringRelease(script);
  if (!is_function(context, install)) return;
  JSValueRef argument = native;
  JSValueRef deliver = JSObjectCallAsFunction(context, JSValueToObject(context, install, nullptr), nullptr, 1,
                                              &argument, nullptr);
  if (!is_function(context, deliver)) return;
  document->deliver = JSValueToObject(context, deliver, nullptr);
  // Held from C++ alone, the function could be collected without this; the Document's destructor
  // undoes it.
  JSValueProtect(context, document->deliver);
}

void send_call(JSContextRef context, const std::shared_ptr<Document>& document, WebKitWebPage* page,
               const char* command, bool has_body, GVariant* payload, JSObjectRef resolve, JSObjectRef reject,
               std::optional<Grant> grant) {
  // Needs a frame that is still set, which is_current() has established for the callers here. A
  // frame without an address is sent as "", since the header's texts must not be null.
  const char* uri = webkit_frame_get_uri(document->frame);
  const channel::CallHeader header{.key = extension().key.c_str(),
                                   .command = command,
                                   .document = document->id,
                                   .frame = uri ? uri : "",
                                   .origin = document->origin.c_str()};
  GVariant* parameters = channel::pack_call(header, has_body, payload);
  // Serials are not reused: if call 1 is abandoned while call 2 waits, the late reply to 1 finds
  // no entry and cannot settle 2.
  const std::uint64_t serial = next_serial++;
  // Stored before the message leaves, so on_reply() has an entry to find.
  pending.emplace(serial, std::make_unique<PendingCall>(document, context, resolve, reject, std::move(grant)));
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(channel::kCall, parameters), nullptr, on_reply,
                                       reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(serial)));
}

void abandon_calls(const Document& document) {
  // Collected first and rejected after the loop, since a rejection may run code that changes
  // `pending` and would invalidate the iterator. The calls are destroyed on return, which also
  // releases the handlers of listeners not yet granted.
  std::vector<std::unique_ptr<PendingCall>> abandoned;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->second->caller == &document) {
      abandoned.push_back(std::move(it->second));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& call : abandoned) call->fail(kDocumentGone);
}

}  // namespace vemra::web_extension
