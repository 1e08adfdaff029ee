// Documents keyed by their page world's global object, which the engine swaps whenever a frame
// shows another document: one that runs no scripts and one restored from the back/forward cache
// included, though neither gets a window-object-cleared.
#include "platform/gtk/web-extension/documents.h"

#include <unistd.h>

#include <deque>

#include "platform/gtk/web-extension/calls.h"
#include "platform/gtk/web-extension/channel_messages.h"

namespace vemra::web_extension {
namespace {

namespace channel = vemra::platform::channel;

// Past documents a frame keeps for the back/forward cache, which holds a few pages at most.
constexpr std::size_t kKeptPerFrame = 6;

std::map<JSGlobalContextRef, std::shared_ptr<Document>> by_global;
std::map<WebKitFrame*, std::deque<std::shared_ptr<Document>>> by_frame;
std::uint64_t documents_made = 0;

JSGlobalContextRef page_global(WebKitFrame* frame) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return webkit_frame_get_javascript_context_for_script_world(frame, extension().page_world);
#pragma GCC diagnostic pop
}

// The document's origin, read in the extension's own world: page scripts can redefine `origin`
// in theirs, and the frame's address gives a sandboxed frame its parent's origin.
std::string origin_now(WebKitFrame* frame) {
  std::string origin = channel::kOpaqueOrigin;
  if (JSCContext* own = webkit_frame_get_js_context_for_script_world(frame, extension().own_world)) {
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
  return origin;
}

void forget(const std::shared_ptr<Document>& document) {
  abandon_calls(*document);
  leave(*document);
  auto it = by_global.find(document->global);
  if (it != by_global.end() && it->second == document) by_global.erase(it);
  document->frame = nullptr;
}

void on_frame_gone(gpointer, GObject* gone) {
  auto it = by_frame.find(reinterpret_cast<WebKitFrame*>(gone));
  if (it == by_frame.end()) return;
  auto documents = std::move(it->second);
  by_frame.erase(it);
  for (const auto& document : documents) forget(document);
}

}  // namespace

Extension& extension() {
  static Extension shared;
  return shared;
}

Document::~Document() {
  for (auto& [id, listener] : listeners) JSValueUnprotect(global, listener.handler);
  if (deliver) JSValueUnprotect(global, deliver);
  if (global) JSGlobalContextRelease(global);
}

std::shared_ptr<Document> add_document(WebKitWebPage* page, WebKitFrame* frame) {
  JSGlobalContextRef global = page_global(frame);
  if (!global || by_global.count(global)) return nullptr;
  auto document = std::make_shared<Document>();
  document->id = (static_cast<std::uint64_t>(getpid()) << 32) | ++documents_made;
  document->page_id = webkit_web_page_get_id(page);
  document->frame = frame;
  document->global = JSGlobalContextRetain(global);
  document->page_document = page_global(webkit_web_page_get_main_frame(page));
  document->origin = origin_now(frame);
  auto [kept, added] = by_frame.try_emplace(frame);
  if (added) g_object_weak_ref(G_OBJECT(frame), on_frame_gone, nullptr);
  // The frame's earlier documents have left it; a few stay known for the back/forward cache.
  for (const auto& earlier : kept->second) leave(*earlier);
  kept->second.push_back(document);
  if (kept->second.size() > kKeptPerFrame) {
    auto oldest = kept->second.front();
    kept->second.pop_front();
    forget(oldest);
  }
  by_global[global] = document;
  return document;
}

bool is_current(Document& document) {
  if (document.frame && page_global(document.frame) == document.global) {
    if (webkit_frame_is_main_frame(document.frame)) return true;
    WebKitWebPage* page = webkit_web_extension_get_page(extension().extension, document.page_id);
    WebKitFrame* main = page ? webkit_web_page_get_main_frame(page) : nullptr;
    if (main && page_global(main) == document.page_document) return true;
  }
  leave(document);
  return false;
}

void leave(Document& document) {
  for (auto& [id, listener] : document.listeners) JSValueUnprotect(document.global, listener.handler);
  document.listeners.clear();
  if (!document.subscribed) return;
  document.subscribed = false;
  if (WebKitWebPage* page = webkit_web_extension_get_page(extension().extension, document.page_id))
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(channel::kGone, channel::pack_gone(document.id)),
                                         nullptr, nullptr, nullptr);
}

std::vector<std::shared_ptr<Document>> listening_documents(guint64 page_id) {
  std::vector<std::shared_ptr<Document>> listening;
  for (const auto& [global, document] : by_global)
    if (document->page_id == page_id && !document->listeners.empty()) listening.push_back(document);
  return listening;
}

}  // namespace vemra::web_extension
