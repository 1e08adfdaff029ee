// The short words in which shared sign-in operations fail.
#pragma once

#include <string_view>

#include "shared-signin/expected.h"
#include "shared-signin/server_calls.h"

namespace vemra::signin {

enum class SigninOutcome { Refused, Unavailable, BadReply, Busy, NoVault, BadToken, BadTicket, NoRecord, Offline, Worker, No };

// "refused", "unavailable", "bad-reply", "busy", "no-vault", "bad-token", "bad-ticket",
// "no-record", "offline", "worker", "no".
std::string_view outcome_word(SigninOutcome outcome);

// How the page commands name a failed server call.
SigninOutcome net_error_outcome(shared_signin::NetError error);

// What a blocking sign-in task gives: its boolean, or the one word of its failure.
using SigninResult = shared_signin::Expected<bool, SigninOutcome>;

}  // namespace vemra::signin
