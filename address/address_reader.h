// The one reader of addresses in the shell: the addresses the web engine shows (its own
// serialisation, which keeps `[ ] { } | ^`, "`" and a lone `%` in path, query and fragment, all
// of which strict RFC 3986 refuses) and the ones pages and users give. Windows open an address
// as it was given; the normalised form here is for comparing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemra::address {

struct ParsedUrl {
  std::string scheme;               // lower case
  std::optional<std::string> host;  // lower case; none when the address has no authority
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::string serialized;           // the normalised address, for comparing
};

// Parses an absolute address. Scheme and host are lower-cased, percent-escapes normalised,
// the default port of http/https/ws/wss dropped and an empty http(s) path written as "/".
// An http(s) address without a host does not parse.
std::optional<ParsedUrl> parse_url(std::string_view text);

// The parts of an address an origin is made of. The views point into the address text, which
// must outlive this value.
struct AddressParts {
  std::string_view scheme;  // as written; compare without case
  std::string_view host;    // as written (percent-encoding kept); compare without case
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
};

// An absolute address with an authority and a non-empty host; none when it does not read.
// Allocates only for an address with characters that need escaping first.
std::optional<AddressParts> read_address_parts(std::string_view text) noexcept;

}  // namespace vemra::address
