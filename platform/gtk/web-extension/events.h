// The shell's events in the web process: listeners granted per document, and the delivery of
// each event to the current documents that listen to it.
#pragma once

#include <optional>
#include <string>

#include "platform/gtk/web-extension/calls.h"

namespace vemra::web_extension {

// The `listen` call for `event` and `handler` (the arguments as floating "ay" JSON text) and
// the grant the document gets if the shell allows it; nothing, with `failure`, when the name
// cannot be sent.
GVariant* listen_request(Document& document, JSContextRef context, JSValueRef event, JSValueRef handler,
                         std::optional<Grant>& grant, std::string& failure);

// Drops the listener `id` of `document` now and answers the `unlisten` call's arguments for
// the shell; nothing when the document holds no such listener.
GVariant* drop_listener(Document& document, JSValueRef id);

// Handles an event message of the shell for `page`.
gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer);

}  // namespace vemra::web_extension
