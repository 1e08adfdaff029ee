// The documents of this web process's frames: their identity, origin and whether each is its
// frame's current document now.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemra::web_extension {

// What the whole extension shares: set once when the web process loads it.
struct Extension {
  WebKitWebExtension* extension = nullptr;
  std::string key;
  std::string page_api;
  WebKitScriptWorld* page_world = nullptr;  // the default world, where page scripts run
  WebKitScriptWorld* own_world = nullptr;   // ours: page scripts cannot change it
};
Extension& extension();

struct Listener {
  std::string event;
  JSValueRef handler;  // protected while the shell's grant lasts
};

// One document of one frame. Its identity is its page world's global object; its origin is
// taken when its page API is installed and never read again.
struct Document {
  std::uint64_t id = 0;  // unique in the launch: the shell keys subscriptions by it
  guint64 page_id = 0;
  WebKitFrame* frame = nullptr;       // cleared when the frame goes
  JSGlobalContextRef global = nullptr;  // retained
  // The main frame's document when this one was made: a frame's document is shown only while
  // that one is (the back/forward cache keeps a page's frames with it). Compared, never used.
  JSGlobalContextRef page_document = nullptr;
  JSObjectRef deliver = nullptr;        // the page API's hand-over of one event to one listener
  std::string origin;
  std::map<long long, Listener> listeners;  // only those the shell granted
  long long next_listener = 1;
  bool subscribed = false;  // the shell holds subscriptions of this document

  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();
};

using DocumentRef = std::weak_ptr<Document>;

// A new document in `frame` whose window object was just made; nothing when the frame's global
// object already has one (the signal fired again for the same document).
std::shared_ptr<Document> add_document(WebKitWebPage* page, WebKitFrame* frame);

// Whether `document` is still its frame's current document. One found to have left loses its
// listeners, and the shell its subscriptions.
bool is_current(Document& document);

// Ends the document's subscriptions on both sides (it navigated away or its frame went).
void leave(Document& document);

// The documents of one page that hold granted listeners.
std::vector<std::shared_ptr<Document>> listening_documents(guint64 page_id);

}  // namespace vemra::web_extension
