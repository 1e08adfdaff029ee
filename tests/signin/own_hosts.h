// Addresses on this build's own hosts, taken from its settings, so the tests hold in a build for
// any platform domain.
#pragma once

#include <string>
#include <string_view>

#include "vemra/build_config.h"

namespace signin_test {

// The host of the panel address, the build's own setting.
inline std::string panel_host() { return vemra::build::APP_HOST; }

// `path` on the panel's host over https.
inline std::string own_address(std::string_view path) { return "https://" + panel_host() + std::string(path); }

// Another host of the platform, not the panel's.
inline std::string other_platform_host() { return std::string("other.") + vemra::build::PLATFORM_DOMAIN; }

}  // namespace signin_test
