#include "address/address_reader.h"

#include <algorithm>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace vemra::address {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (equal_ignoring_ascii_case(scheme, "http") || equal_ignoring_ascii_case(scheme, "ws")) return 80;
  if (equal_ignoring_ascii_case(scheme, "https") || equal_ignoring_ascii_case(scheme, "wss")) return 443;
  return std::nullopt;
}

bool is_special(std::string_view scheme) { return default_port(scheme).has_value(); }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters the engine leaves as they are in path, query and fragment, and RFC 3986 refuses.
bool kept_by_engine(char c) {
  return c == '[' || c == ']' || c == '{' || c == '}' || c == '|' || c == '^' || c == '`';
}

// Where the path begins: after "scheme:" and, when there is one, the authority.
std::size_t path_start(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return text.size();
  std::size_t at = colon + 1;
  if (text.substr(at, 2) == "//") {
    const std::size_t end = text.find_first_of("/?#", at + 2);
    return end == std::string_view::npos ? text.size() : end;
  }
  return at;
}

// The text with the engine's kept characters and lone '%' of path, query and fragment escaped;
// scheme and authority stay in place, so their offsets are the same in both texts.
std::optional<std::string> escaped_for_parsing(std::string_view text) {
  const std::size_t from = path_start(text);
  std::string out;
  bool changed = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool lone_percent =
        c == '%' && !(i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2]));
    if (i >= from && (kept_by_engine(c) || lone_percent)) {
      if (!changed) out.assign(text.substr(0, i));
      changed = true;
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
    } else if (changed) {
      out += c;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

// After an authority the path is empty or begins with "/" (RFC 3986 path-abempty); the parser
// lets "https://host:x/" through as port "" and path "x/".
bool has_authority_and_host(const boost::urls::url_view& url) {
  const auto path = url.encoded_path();
  return url.has_authority() && !url.encoded_host().empty() && (path.empty() || path.front() == '/');
}

// The port as the address names it: none for an empty port or the scheme's default one;
// false when it is out of range.
bool named_port(std::string_view scheme, std::string_view digits, std::optional<std::uint16_t>& port) {
  port.reset();
  if (digits.empty()) return true;
  std::uint32_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return false;
  }
  if (static_cast<std::uint16_t>(value) != default_port(scheme)) port = static_cast<std::uint16_t>(value);
  return true;
}

boost::system::result<boost::urls::url_view> parse_view(std::string_view text) {
  return boost::urls::parse_uri(boost::urls::string_view(text.data(), text.size()));
}

std::string_view view(boost::urls::string_view text) { return {text.data(), text.size()}; }

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view text) {
  auto parsed = parse_view(text);
  std::optional<std::string> escaped;
  if (!parsed) {
    escaped = escaped_for_parsing(text);
    if (!escaped) return std::nullopt;
    parsed = parse_view(*escaped);
    if (!parsed) return std::nullopt;
  }
  boost::urls::url url(*parsed);
  url.normalize();
  if (url.has_authority() && !url.encoded_path().empty() && !url.encoded_path().starts_with("/")) return std::nullopt;
  ParsedUrl out;
  out.scheme = std::string(url.scheme());
  const bool special = is_special(out.scheme);
  if (url.has_authority()) out.host = std::string(url.encoded_host());
  if (special && (!out.host || out.host->empty())) return std::nullopt;
  if (url.has_port()) {
    if (!named_port(out.scheme, view(url.port()), out.port)) return std::nullopt;
    if (!out.port) url.remove_port();
  }
  if (special && url.encoded_path().empty()) url.set_path_absolute(true);
  out.serialized = std::string(url.buffer());
  return out;
}

std::optional<AddressParts> read_address_parts(std::string_view text) noexcept {
  try {
    std::optional<std::string> escaped;
    auto parsed = parse_view(text);
    if (!parsed) {
      escaped = escaped_for_parsing(text);
      if (!escaped) return std::nullopt;
      parsed = parse_view(*escaped);
      if (!parsed) return std::nullopt;
    }
    const boost::urls::url_view& url = *parsed;
    if (!has_authority_and_host(url)) return std::nullopt;
    // Scheme and authority sit at the same offsets of both texts: answer views of the caller's.
    const char* base = escaped ? escaped->data() : text.data();
    const auto in_text = [&](boost::urls::string_view part) {
      return text.substr(static_cast<std::size_t>(part.data() - base), part.size());
    };
    AddressParts out{.scheme = in_text(url.scheme()), .host = in_text(url.encoded_host()), .port = {}};
    if (!named_port(out.scheme, view(url.port()), out.port)) return std::nullopt;
    return out;
  } catch (...) {
    return std::nullopt;  // no memory for the escaped copy
  }
}

}  // namespace vemra::address
