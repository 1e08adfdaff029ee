// Absolute addresses through an RFC 3986 parser, normalised the way the shell compares them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra::platform {

struct ParsedUrl {
  std::string scheme;               // lower case
  std::optional<std::string> host;  // lower case; none when the address has no authority
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::string serialized;           // the normalised address
};

// Parses an absolute address. Scheme and host are lower-cased, percent-escapes normalised,
// the default port of http/https/ws/wss dropped and an empty http(s) path written as "/".
// An http(s) address without a host does not parse.
std::optional<ParsedUrl> parse_url(std::string_view text);

}  // namespace vemra::platform
