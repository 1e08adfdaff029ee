#include "src/shell/script_string.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace vemra::shell {
namespace {

bool printable(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == ' ';
    default:
      return true;
  }
}

void append_code_point_escape(std::string& out, UChar32 c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out += buffer;
}

bool is_ascii_digit(std::string_view text, std::int32_t at) {
  return at < static_cast<std::int32_t>(text.size()) && text[at] >= '0' && text[at] <= '9';
}

}  // namespace

std::string script_string(std::string_view text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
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
    if (!printable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND))
      append_code_point_escape(out, c);
    else
      out.append(text.substr(start, i - start));
  }
  out += "\"";
  return out;
}

}  // namespace vemra::shell
