// The messages between the shell and its web-process extension: one pack and one unpack per
// message, used by both sides, so the two cannot drift apart.
#pragma once

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace vemra::platform::channel {

// The opaque origin as documents serialise it.
inline constexpr const char* kOpaqueOrigin = "null";

// Given to the extension when a web process starts: the launch's key and the page API script.
struct Init {
  const char* key;
  const char* page_api;
};
inline GVariant* pack_init(const char* key, const char* page_api) { return g_variant_new("(ss)", key, page_api); }
inline std::optional<Init> unpack_init(GVariant* message) {
  if (!message || !g_variant_is_of_type(message, G_VARIANT_TYPE("(ss)"))) return std::nullopt;
  Init init{};
  g_variant_get(message, "(&s&s)", &init.key, &init.page_api);
  return init;
}

// A page call, web process to shell, answered with a Reply. The header (key, command, calling
// document, its frame's address and its origin) comes first, so the shell judges a call before
// it looks at the payload: the raw byte body when `has_body`, else the arguments as JSON text
// (bytes: GVariant would check a megabyte string as UTF-8 on both sides, and the reader of the
// arguments checks it anyway).
inline constexpr const char* kCall = "vemra-call";
struct CallHeader {
  const char* key;
  const char* command;
  std::uint64_t document;
  const char* frame;
  const char* origin;
};
// Takes `payload` (a floating "ay").
inline GVariant* pack_call(const CallHeader& header, bool has_body, GVariant* payload) {
  // Made part by part: reading a format string costs more than the rest of the message.
  GVariant* parts[] = {
      g_variant_new_string(header.key),      g_variant_new_string(header.command),
      g_variant_new_uint64(header.document), g_variant_new_string(header.frame),
      g_variant_new_string(header.origin),   g_variant_new_boolean(has_body),
      payload,
  };
  return g_variant_new_tuple(parts, G_N_ELEMENTS(parts));
}
inline bool is_call(GVariant* message) {
  return message && g_variant_is_of_type(message, G_VARIANT_TYPE("(sstssbay)"));
}
// The header of a call that is_call() accepted; its texts live as long as `message`.
inline CallHeader unpack_call_header(GVariant* message) {
  CallHeader header{};
  guint64 document = 0;
  g_variant_get_child(message, 0, "&s", &header.key);
  g_variant_get_child(message, 1, "&s", &header.command);
  g_variant_get_child(message, 2, "t", &document);
  g_variant_get_child(message, 3, "&s", &header.frame);
  g_variant_get_child(message, 4, "&s", &header.origin);
  header.document = document;
  return header;
}
struct CallPayload {
  bool has_body;
  std::string_view bytes;  // lives as long as `message`
};
inline CallPayload unpack_call_payload(GVariant* message) {
  gboolean has_body = FALSE;
  g_variant_get_child(message, 5, "b", &has_body);
  GVariant* payload = g_variant_get_child_value(message, 6);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_variant_get_fixed_array(payload, &size, 1));
  // The tuple holds the child: its bytes stay with `message`.
  g_variant_unref(payload);
  return CallPayload{static_cast<bool>(has_body), std::string_view(data ? data : "", data ? size : 0)};
}

// The answer to a call: the value's JSON text when `ok`, else the error text.
inline constexpr const char* kReply = "vemra-reply";
struct Reply {
  bool ok;
  const char* text;
};
inline GVariant* pack_reply(bool ok, const char* text) { return g_variant_new("(bs)", ok, text); }
inline std::optional<Reply> unpack_reply(GVariant* message) {
  if (!message || !g_variant_is_of_type(message, G_VARIANT_TYPE("(bs)"))) return std::nullopt;
  gboolean ok = FALSE;
  const char* text = nullptr;
  g_variant_get(message, "(b&s)", &ok, &text);
  return Reply{static_cast<bool>(ok), text};
}

// An event, shell to page: its name and its payload's JSON text.
inline constexpr const char* kEvent = "vemra-event";
struct Event {
  const char* name;
  const char* payload;
};
inline GVariant* pack_event(const char* name, const char* payload) { return g_variant_new("(ss)", name, payload); }
inline std::optional<Event> unpack_event(GVariant* message) {
  if (!message || !g_variant_is_of_type(message, G_VARIANT_TYPE("(ss)"))) return std::nullopt;
  Event event{};
  g_variant_get(message, "(&s&s)", &event.name, &event.payload);
  return event;
}

// Web process to shell: a document that listened has left its frame (navigated, its frame or
// page went): the shell drops its subscriptions.
inline constexpr const char* kGone = "vemra-document-gone";
inline GVariant* pack_gone(std::uint64_t document) { return g_variant_new("(t)", static_cast<guint64>(document)); }
inline std::optional<std::uint64_t> unpack_gone(GVariant* message) {
  if (!message || !g_variant_is_of_type(message, G_VARIANT_TYPE("(t)"))) return std::nullopt;
  guint64 document = 0;
  g_variant_get(message, "(t)", &document);
  return document;
}

}  // namespace vemra::platform::channel
