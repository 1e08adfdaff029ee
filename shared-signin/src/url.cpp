#include "shared-signin/url.h"

#include "text.h"

namespace vemra::shared_signin {

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const bool kept = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                      b == '-' || b == '.' || b == '_' || b == '~';
    if (kept) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

std::string normalize_next_path(std::string_view target) {
  std::string_view rest = trim_white_space(target);
  // Drops a scheme, and anything else up to the first "://" wherever it is.
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos)
    rest.remove_prefix(scheme_end + 3);
  const auto start = rest.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  std::string path = rest[start] == '/' ? std::string(rest.substr(start))
                                        : "/" + std::string(rest.substr(start));
  // "//host" would leave the origin; one leading slash keeps it a local path.
  const auto slashes = path.find_first_not_of('/');
  if (slashes == std::string::npos) return "/";
  if (slashes > 1) path.erase(0, slashes - 1);
  return path;
}

std::string handoff_url(std::string_view ticket, std::string_view next, std::string_view origin) {
  return std::string(origin) + "/api/sso/session?ticket=" + percent_encode(ticket) +
         "&next=" + percent_encode(next);
}

}  // namespace vemra::shared_signin
