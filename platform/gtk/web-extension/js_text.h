// The page world's strings as UTF-8, and back.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <glib.h>

#include <optional>
#include <string>

namespace vemra::web_extension {

// A string's text as UTF-8 bytes in a floating GVariant "ay"; nothing at a lone surrogate.
GVariant* utf8_bytes(JSStringRef string);

// A value's text (after the engine's ToString) as UTF-8; nothing when ToString throws or the
// text holds a lone surrogate.
std::optional<std::string> utf8_text(JSContextRef context, JSValueRef value);

JSValueRef js_text(JSContextRef context, const char* text);

// `text` as a JSON string literal, quotes included.
std::string json_quoted(const std::string& text);

}  // namespace vemra::web_extension
