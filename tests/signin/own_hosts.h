// Addresses on this build's own hosts, taken from its settings, so the tests hold in a build for
// any platform domain.
#pragma once

#include <string>
#include <string_view>

#include "vemra/build_config.h"

namespace signin_test {

// The host of the panel address: "https://" up to the next '/'.
inline std::string panel_host() {
  const std::string_view panel = vemra::build::PANEL_URL;
  constexpr std::string_view scheme = "https://";
  return std::string(panel.substr(scheme.size(), panel.find('/', scheme.size()) - scheme.size()));
}

// `path` on the panel's host over https.
inline std::string own_address(std::string_view path) { return "https://" + panel_host() + std::string(path); }

// Another host of the platform, not the panel's.
inline std::string other_platform_host() { return std::string("other.") + vemra::build::PLATFORM_DOMAIN; }

}  // namespace signin_test
