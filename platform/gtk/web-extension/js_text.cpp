// Strings between the page world and the channel's UTF-8 messages.
#include "platform/gtk/web-extension/js_text.h"

#include <cstdio>

#include "platform/gtk/web-extension/utf16_to_utf8.h"

namespace vemra::web_extension {
namespace {

const char16_t* units(JSStringRef string) { return reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(string)); }

}  // namespace

// On success the variant owns the buffer and releases it with g_free; on failure it is freed here.
// The extra byte keeps the allocation non-null for an empty string and is not counted in the
// result.
GVariant* utf8_bytes(JSStringRef string) {
  const std::size_t length = JSStringGetLength(string);
  auto* out = static_cast<char*>(g_malloc(length * kUtf8PerUnit + 1));
  std::size_t written = 0;
  if (!utf16_to_utf8(units(string), length, out, written)) {
    g_free(out);
    return nullptr;
  }
  return g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, out, written, TRUE, g_free, out);
}

std::optional<std::string> utf8_text(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (!string) return std::nullopt;
  const std::size_t length = JSStringGetLength(string);
  // Sized for the worst case, then cut to what was written: "é" is one unit and two bytes, "€" one
  // unit and three, a surrogate pair two units and four.
  std::string out(length * kUtf8PerUnit, '\0');
  std::size_t written = 0;
  const bool ok = utf16_to_utf8(units(string), length, out.data(), written);
  JSStringRelease(string);
  if (!ok) return std::nullopt;
  out.resize(written);
  return out;
}

// The result is not protected: a caller keeping it anywhere but on the stack must protect it.
JSValueRef js_text(JSContextRef context, const char* text) {
  JSStringRef string = JSStringCreateWithUTF8CString(text);
  JSValueRef value = JSValueMakeString(context, string);
  JSStringRelease(string);
  return value;
}

std::string json_quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // Quote and backslash get a backslash in front; bytes from 0x80 up pass through, so UTF-8
      // sequences stay whole.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace vemra::web_extension
