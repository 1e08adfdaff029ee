// The three blocking sign-in tasks behind the page commands. Each builds its own context
// (fresh HTTP client, 3 s lock wait), writes one log line after the lock is released, and
// runs on the run time's blocking pool, never on the event loop.
#pragma once

#include <filesystem>
#include <string_view>

#include "src/signin/signin_outcome.h"
#include "vemra/build_config.h"

namespace vemra::signin {

// The page's session token mints a one-time ticket, which is exchanged for a session of the
// desktop program; that session's user id and refresh token become the shared record. True.
SigninResult mint_shared_record(const std::filesystem::path& folder, std::string_view access,
                                std::string_view origin = build::PLATFORM_ORIGIN);

// A ticket handed to the page becomes the shared record. True.
SigninResult adopt_shared_record(const std::filesystem::path& folder, std::string_view ticket,
                                 std::string_view origin = build::PLATFORM_ORIGIN);

// Sign-out everywhere: true when a shared record existed.
SigninResult forget_shared_record(const std::filesystem::path& folder,
                                  std::string_view origin = build::PLATFORM_ORIGIN);

}  // namespace vemra::signin
