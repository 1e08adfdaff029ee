// The start-up sign-in hand-off: a shared record left by another of the maker's programs is
// renewed and the main window opens the browser hand-off address with a one-time ticket.
#pragma once

#include <string>
#include <string_view>

#include "vemra/build_config.h"

namespace vemra::signin {

// The address the main window opens: the hand-off address on success, else `start_address`
// unchanged. Logs one line either way, and sets the last-seen sign-out stamp when sign-in is on.
// Blocks for at most the lock wait and two server calls.
std::string startup_signin_handoff(const std::string& start_address,
                                   std::string_view origin = build::PLATFORM_ORIGIN);

}  // namespace vemra::signin
