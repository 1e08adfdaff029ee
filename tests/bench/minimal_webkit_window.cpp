// The smallest WebKitGTK program that opens one window at an address: the yardstick the
// shell's start-up and command channel are measured against. It also answers a bare script
// message handler with reply ("bare"), which echoes what a page posts. Given a folder as its
// second argument it loads the web-process extensions there (the bare byte carrier of the
// benchmarks) and answers their "bare-bytes" messages with the byte count they carried.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

gboolean echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

gboolean count_bytes(WebKitWebView*, WebKitUserMessage* message, gpointer) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(webkit_user_message_get_name(message), "bare-bytes") != 0 || !parameters) return FALSE;
  GVariant* bytes = g_variant_get_child_value(parameters, 0);
  const guint64 size = g_variant_get_size(bytes);
  g_variant_unref(bytes);
  webkit_user_message_send_reply(message, webkit_user_message_new("bare-bytes", g_variant_new("(t)", size)));
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(echo), nullptr);
  if (argc > 2) webkit_web_context_set_web_extensions_directory(webkit_web_context_get_default(), argv[2]);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  if (argc > 2) g_signal_connect(view, "user-message-received", G_CALLBACK(count_bytes), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
