// Remote origin patterns of the capability ("https://app.example", "https://*.example") and the
// reading of the calling page's address they are matched against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "address/address_reader.h"
#include "context/label_glob.h"

namespace vemra::context {

// The parts of a page address that an origin pattern looks at, read by the shell's one
// address reader.
using PageAddress = address::AddressParts;

inline std::optional<PageAddress> parse_page_address(std::string_view address) noexcept {
  return address::read_address_parts(address);
}

class UrlPattern {
 public:
  // Scheme, "://" and a host in which "*" is any run of characters, optionally a port and the
  // path "/". Throws std::runtime_error for anything else.
  explicit UrlPattern(std::string text);

  const std::string& text() const { return text_; }

  // Same scheme, host matching the host glob, same port (none = the default port only).
  // Path, query and fragment are free.
  bool matches(const PageAddress& address) const noexcept;
  // An address that does not parse matches nothing.
  bool matches(std::string_view address) const noexcept;

 private:
  std::string text_;
  std::string scheme_;  // lower case
  LabelGlob host_;      // lower case
  std::optional<std::uint16_t> port_;
};

}  // namespace vemra::context
