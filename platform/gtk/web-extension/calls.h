// A document's calls to the shell: the page API's native functions, the calls out and their
// replies.
#pragma once

#include <optional>
#include <string>

#include "platform/gtk/web-extension/documents.h"

namespace vemra::web_extension {

inline constexpr const char* kDocumentGone = "the calling document is gone";

// Installs the page API in the new `document`, before any of its scripts runs, with its native
// side: call(cmd, args, resolve, reject), listen(event, handler, resolve, reject) and drop(id,
// resolve, reject).
void install_page_api(const std::shared_ptr<Document>& document);

// A listener the document gets only once the shell grants its `listen`.
struct Grant {
  std::string event;
  long long id;
  JSValueRef handler;  // protected until granted or refused
};

// Sends one call of `document` (current, of `page`) and settles resolve/reject from the reply;
// takes the floating `payload`.
void send_call(JSContextRef context, const std::shared_ptr<Document>& document, WebKitWebPage* page,
               const char* command, bool has_body, GVariant* payload, JSObjectRef resolve, JSObjectRef reject,
               std::optional<Grant> grant = std::nullopt);

// Settles every call of `document` still out with kDocumentGone.
void abandon_calls(const Document& document);

void call_with(JSContextRef context, JSObjectRef function, JSValueRef argument);

}  // namespace vemra::web_extension
