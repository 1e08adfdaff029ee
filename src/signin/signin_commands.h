// The five shared sign-in page commands and their router arms.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/invoke.h"
#include "platform/window.h"
#include "src/signin/signin_outcome.h"

namespace vemra::signin {

// {"signed_in": bool}: a valid shared record exists (false when sign-in is off). Rejects "no".
platform::Result<nlohmann::json> vemra_signin_state(platform::Window& window);
// True, or false when sign-in is off. Rejects "no" or the task's word.
platform::Result<nlohmann::json> vemra_signin_mint(platform::Window& window, const std::string& access);
platform::Result<nlohmann::json> vemra_signin_share(platform::Window& window, const std::string& ticket);
// Whether a shared record existed and was removed.
platform::Result<nlohmann::json> vemra_signin_forget();
// As vemra_signin_forget, then clears the window's browsing data and sends it to the panel.
platform::Result<nlohmann::json> vemra_signin_forget_here(platform::Window& window);

// False at once when sign-in is off; otherwise sign-out everywhere on the blocking pool.
SigninResult forget_shared_signin();

// Router arms: read the calling window and the page arguments, then run the command.
platform::CommandResult run_signin_state(platform::InvokeCall& call);
platform::CommandResult run_signin_mint(platform::InvokeCall& call);
platform::CommandResult run_signin_share(platform::InvokeCall& call);
platform::CommandResult run_signin_forget(platform::InvokeCall& call);
platform::CommandResult run_signin_forget_here(platform::InvokeCall& call);

}  // namespace vemra::signin
