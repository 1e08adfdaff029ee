/*
 * Answers requests on the shell's own URI scheme from a table of assets in memory.
 * register_local_scheme() ties the scheme to serve(), with the table as user data. For each
 * request serve() looks the path up and finishes with the bytes and the type mime_type() derives
 * from the path, or with a not-found error.
 */
#include "platform/gtk/local_scheme.h"

#include <string>
#include <string_view>

#include "platform/gtk/gtk_app.h"

namespace vemra::platform::gtk {
namespace {

// Compares the end of the path, case included: "/app.mjs" gives text/javascript, while "/LOGO.PNG"
// falls through to application/octet-stream.
const char* mime_type(std::string_view path) {
  auto ends = [&](std::string_view suffix) {
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
  };
  if (ends(".html") || ends(".htm")) return "text/html";
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".json")) return "application/json";
  if (ends(".png")) return "image/png";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".ico")) return "image/x-icon";
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* assets = static_cast<const context::AssetTable*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  // Rewritten before the lookup, so a bare "/" also gets its text/html type from the ".html"
  // ending.
  if (path.empty() || path == "/") path = "/index.html";
  auto body = assets->get(path);
  if (!body) {
    GError* err = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  // g_bytes_new copies the body, so the stream reads its own memory, not the table's.
  GBytes* bytes = g_bytes_new(body->data(), body->size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body->size()), mime_type(path));
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const context::AssetTable* assets) {
  webkit_web_context_register_uri_scheme(context, kLocalScheme, serve, const_cast<context::AssetTable*>(assets),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure origin, so the embedded page may use the same APIs as the https panel.
  webkit_security_manager_register_uri_scheme_as_secure(security, kLocalScheme);
}

}  // namespace vemra::platform::gtk
