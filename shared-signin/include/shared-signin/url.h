// The browser hand-off address that signs a web view in with a one-time
// ticket and then sends it on to a local path of the platform.
#pragma once

#include <string>
#include <string_view>

#include "vemra/build_config.h"

namespace vemra::shared_signin {

// Every byte outside letters, digits and "-._~" as "%XX" (upper-case hex).
std::string percent_encode(std::string_view text);

// A path on the platform's origin that begins with exactly one "/", whatever
// the target: hosts and schemes are dropped so the hand-off stays on the origin.
std::string normalize_next_path(std::string_view target);

// origin + "/api/sso/session?ticket=<encoded>&next=<encoded>".
std::string handoff_url(std::string_view ticket, std::string_view next,
                        std::string_view origin = build::PLATFORM_ORIGIN);

}  // namespace vemra::shared_signin
