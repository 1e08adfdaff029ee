#include "src/shell/script_string.h"

#include <cstdint>
#include <cstdio>

#include "src/commands/unicode_text.h"

namespace vemra::shell {
namespace {

void append_code_point_escape(std::string& out, char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out += buffer;
}

bool is_ascii_digit(std::string_view text, std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

}  // namespace

std::string script_string(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const commands::DecodedCodePoint decoded = commands::decode_utf8_at(text, i);
    i = decoded.next;
    const char32_t c = decoded.code;
    if (c == commands::kIllFormed) {
      append_code_point_escape(out, 0xFFFD);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0:
        // "\0" before a digit would read as a legacy octal escape.
        if (is_ascii_digit(text, i))
          append_code_point_escape(out, 0);
        else
          out += "\\0";
        continue;
      default: break;
    }
    if (commands::is_unprintable_or_combining(c))
      append_code_point_escape(out, c);
    else
      out.append(text.substr(start, i - start));
  }
  out += "\"";
  return out;
}

}  // namespace vemra::shell
