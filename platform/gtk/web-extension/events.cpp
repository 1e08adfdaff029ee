// Events: a document hears one only after the shell granted its `listen`, and only while it is
// its frame's current document. Nothing here goes through built-ins a page can replace.
#include "platform/gtk/web-extension/events.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gtk/web-extension/channel_messages.h"
#include "platform/gtk/web-extension/js_text.h"

namespace vemra::web_extension {
namespace {

namespace channel = vemra::platform::channel;

// Copies the bytes, so `json` may be a temporary. The array carries the text's length and no
// terminating zero.
GVariant* json_bytes(const std::string& json) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, json.data(), json.size(), 1);
}

// Each current document parses the payload in its own context, and its handlers share that one
// parsed value. A document without a handler for `name` is skipped before any JavaScript value is
// made.
void deliver(WebKitWebPage* page, const char* name, const char* payload) {
  for (const auto& document : listening_documents(webkit_web_page_get_id(page))) {
    if (!is_current(*document) || !document->deliver) continue;
    // Listeners may unlisten or navigate while the event goes round: hand it to those there now.
    std::vector<std::pair<long long, JSValueRef>> handlers;
    for (const auto& [id, listener] : document->listeners)
      if (listener.event == name) handlers.emplace_back(id, listener.handler);
    if (handlers.empty()) continue;
    // Held until the loop ends, because a handler runs page code that can navigate the frame while
    // the context is still in use.
    JSGlobalContextRef context = JSGlobalContextRetain(document->global);
    JSStringRef json = JSStringCreateWithUTF8CString(payload);
    JSValueRef value = JSValueMakeFromJSONString(context, json);
    JSStringRelease(json);
    // A payload that is not valid JSON still reaches the handlers, as null.
    if (!value) value = JSValueMakeNull(context);
    JSValueProtect(context, value);
    JSValueRef event = js_text(context, name);
    JSValueProtect(context, event);
    for (const auto& [id, handler] : handlers) {
      JSValueProtect(context, handler);
      const JSValueRef arguments[] = {handler, event, JSValueMakeNumber(context, static_cast<double>(id)), value};
      // With no exception slot, a handler's throw is discarded here and the loop goes on to the
      // next handler.
      JSObjectCallAsFunction(context, document->deliver, nullptr, 4, arguments, nullptr);
      JSValueUnprotect(context, handler);
    }
    JSValueUnprotect(context, event);
    JSValueUnprotect(context, value);
    JSGlobalContextRelease(context);
  }
}

}  // namespace

// Only fills `grant`; document.listeners stays untouched, so no event is delivered on the strength
// of the request alone.
GVariant* listen_request(Document& document, JSContextRef context, JSValueRef event, JSValueRef handler,
                         std::optional<Grant>& grant, std::string& failure) {
  auto name = utf8_text(context, event);
  if (!name) {
    // A string that failed holds a lone surrogate; anything else had no text (a symbol).
    failure = JSValueIsString(context, event) ? "a lone surrogate" : "an event name is text";
    return nullptr;
  }
  // The number is used up even if the shell refuses, so a late answer can't be confused with
  // another request's id.
  const long long id = document.next_listener++;
  // Keeps the collector off `handler` while the grant holds it; it needs one matching
  // JSValueUnprotect.
  JSValueProtect(context, handler);
  grant = Grant{*name, id, handler};
  // Event "saved" with id 7 gives {"event":"saved","handler":7}.
  return json_bytes("{\"event\":" + json_quoted(*name) + ",\"handler\":" + std::to_string(id) + "}");
}

GVariant* drop_listener(Document& document, JSValueRef id) {
  JSContextRef context = document.global;
  // Tested before converting: a string or object is turned away without running its own conversion
  // code.
  if (!JSValueIsNumber(context, id)) return nullptr;
  const double number = JSValueToNumber(context, id, nullptr);
  if (!std::isfinite(number)) return nullptr;
  auto it = document.listeners.find(static_cast<long long>(number));
  if (it == document.listeners.end()) return nullptr;
  // Built before the erase, which destroys the event name and id read here.
  const std::string request =
      "{\"event\":" + json_quoted(it->second.event) + ",\"eventId\":" + std::to_string(it->first) + "}";
  JSValueUnprotect(context, it->second.handler);
  document.listeners.erase(it);
  return json_bytes(request);
}

// FALSE leaves messages of other names to further handlers. An event message that does not unpack
// is still claimed with TRUE, and nothing is delivered.
gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), channel::kEvent) != 0) return FALSE;
  if (auto event = channel::unpack_event(webkit_user_message_get_parameters(message)))
    deliver(page, event->name, event->payload);
  return TRUE;
}

}  // namespace vemra::web_extension
