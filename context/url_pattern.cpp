#include "context/url_pattern.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace vemra::context {

namespace {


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
  // Scheme, host and port as the address reader reads them from the pages' addresses.
  const auto parts = parse_page_address(text_);
  if (!parts) throw bad_pattern(text_, "port out of range");
  scheme_ = lower(parts->scheme);
  host_ = LabelGlob(lower(parts->host));
  port_ = parts->port;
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
