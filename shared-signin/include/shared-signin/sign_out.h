// Sign-out everywhere: ends the server sessions, deletes the shared record and
// raises the signed-out stamp so every program's watcher notices.
#pragma once

#include "shared-signin/context.h"
#include "shared-signin/expected.h"

namespace vemra::shared_signin {

enum class SignoutError { Busy, NoVault };

// True when a shared record existed. Runs under the device lock.
Expected<bool, SignoutError> sign_out_everywhere(SigninContext& context);

}  // namespace vemra::shared_signin
