#include "context/url_pattern.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace vemra::context {

namespace {

std::string_view view(boost::urls::string_view text) { return {text.data(), text.size()}; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (equal_ignoring_ascii_case(scheme, "https")) return 443;
  if (equal_ignoring_ascii_case(scheme, "http")) return 80;
  return std::nullopt;
}

// The port as the address names it: none for an empty port or the scheme's default one;
// false in `valid` when it is out of range.
std::optional<std::uint16_t> named_port(std::string_view scheme, std::string_view digits,
                                        bool& valid) {
  valid = true;
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) {
      valid = false;
      return std::nullopt;
    }
  }
  const auto port = static_cast<std::uint16_t>(value);
  if (port == default_port(scheme)) return std::nullopt;
  return port;
}

// After an authority the path is empty or begins with "/" (RFC 3986 path-abempty); the parser
// lets "https://host:x/" through as port "" and path "x/".
bool has_authority_and_host(const boost::urls::url_view& url) {
  const auto path = url.encoded_path();
  return url.has_authority() && !url.encoded_host().empty() &&
         (path.empty() || path.front() == '/');
}

std::runtime_error bad_pattern(const std::string& text, std::string_view why) {
  return std::runtime_error("bad URL pattern \"" + text + "\": " + std::string(why));
}

}  // namespace

std::optional<PageAddress> parse_page_address(std::string_view address) noexcept {
  const auto parsed = boost::urls::parse_uri(boost::urls::string_view(address.data(), address.size()));
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& url = *parsed;
  if (!has_authority_and_host(url)) return std::nullopt;
  PageAddress out{.scheme = view(url.scheme()), .host = view(url.encoded_host()), .port = {}};
  bool valid = true;
  out.port = named_port(out.scheme, view(url.port()), valid);
  if (!valid) return std::nullopt;
  return out;
}

UrlPattern::UrlPattern(std::string text) : text_(std::move(text)), host_(std::string()) {
  const auto parsed = boost::urls::parse_uri(boost::urls::string_view(text_.data(), text_.size()));
  if (!parsed) throw bad_pattern(text_, "not an absolute address");
  const boost::urls::url_view& url = *parsed;
  if (!has_authority_and_host(url)) throw bad_pattern(text_, "no host");
  if (url.has_userinfo()) throw bad_pattern(text_, "user information is not supported");
  if (!url.encoded_path().empty() && url.encoded_path() != "/")
    throw bad_pattern(text_, "a path is not supported");
  if (url.has_query() || url.has_fragment())
    throw bad_pattern(text_, "a query or fragment is not supported");
  scheme_ = lower(view(url.scheme()));
  host_ = LabelGlob(lower(view(url.encoded_host())));
  bool valid = true;
  port_ = named_port(scheme_, view(url.port()), valid);
  if (!valid) throw bad_pattern(text_, "port out of range");
}

bool UrlPattern::matches(const PageAddress& address) const noexcept {
  return equal_ignoring_ascii_case(address.scheme, scheme_) && address.port == port_ &&
         host_.matches_ignoring_ascii_case(address.host);
}

bool UrlPattern::matches(std::string_view address) const noexcept {
  const auto parsed = parse_page_address(address);
  return parsed && matches(*parsed);
}

}  // namespace vemra::context
