// The web-process side of the invoke channel: wires the engine's signals to the documents, their
// calls and their events.
#include <webkit2/webkit-web-extension.h>

#include "platform/gtk/web-extension/calls.h"
#include "platform/gtk/web-extension/channel_messages.h"
#include "platform/gtk/web-extension/documents.h"
#include "platform/gtk/web-extension/events.h"

namespace {

namespace ext = vemra::web_extension;

void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (auto document = ext::add_document(page, frame); document && !ext::extension().page_api.empty())
    ext::install_page_api(document);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(ext::on_page_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* data) {
  // Without the launch's key there is no channel: the frames get no page API.
  auto init = vemra::platform::channel::unpack_init(const_cast<GVariant*>(data));
  if (!init) return;
  ext::Extension& shared = ext::extension();
  shared.extension = extension;
  shared.key = init->key;
  shared.page_api = init->page_api;
  shared.page_world = webkit_script_world_get_default();
  shared.own_world = webkit_script_world_new_with_name("vemra-shell");
  g_signal_connect(shared.page_world, "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
