#include "platform/url.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace vemra::platform {
namespace {

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

bool is_special(std::string_view scheme) { return default_port(scheme).has_value(); }

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  boost::urls::url url(*parsed);
  url.normalize();
  // The parser reads "https://h:x/" as an empty port and the path "x/"; an address with an
  // authority has a path that is empty or begins with "/".
  if (url.has_authority() && !url.encoded_path().empty() && !url.encoded_path().starts_with("/")) return std::nullopt;
  ParsedUrl out;
  out.scheme = std::string(url.scheme());
  bool special = is_special(out.scheme);
  if (url.has_authority()) out.host = std::string(url.encoded_host());
  if (special && (!out.host || out.host->empty())) return std::nullopt;
  if (url.has_port()) {
    std::string_view digits = url.port();
    unsigned long value = 0;
    for (char c : digits) {
      value = value * 10 + static_cast<unsigned long>(c - '0');
      if (value > 65535) return std::nullopt;
    }
    if (digits.empty() || default_port(out.scheme) == value) {
      url.remove_port();
    } else {
      out.port = static_cast<std::uint16_t>(value);
    }
  }
  if (special && url.encoded_path().empty()) url.set_path_absolute(true);
  out.serialized = std::string(url.buffer());
  return out;
}

}  // namespace vemra::platform
