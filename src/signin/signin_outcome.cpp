/*
 * Turns sign-in failures into the words the page receives. A failed server call passes through
 * both functions' mappings: NetError::Rejected becomes SigninOutcome::Refused, whose word is
 * "refused".
 */
#include "src/signin/signin_outcome.h"

namespace vemra::signin {

std::string_view outcome_word(SigninOutcome outcome) {
  // Without a default label, a compiler that warns about unhandled enumerators can point out a new
  // outcome that has no word yet.
  switch (outcome) {
    case SigninOutcome::Refused: return "refused";
    case SigninOutcome::Unavailable: return "unavailable";
    case SigninOutcome::BadReply: return "bad-reply";
    case SigninOutcome::Busy: return "busy";
    case SigninOutcome::NoVault: return "no-vault";
    case SigninOutcome::BadToken: return "bad-token";
    case SigninOutcome::BadTicket: return "bad-ticket";
    case SigninOutcome::NoRecord: return "no-record";
    case SigninOutcome::Offline: return "offline";
    case SigninOutcome::Worker: return "worker";
    case SigninOutcome::No: return "no";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "worker";
}

SigninOutcome net_error_outcome(shared_signin::NetError error) {
  switch (error) {
    case shared_signin::NetError::Rejected: return SigninOutcome::Refused;
    case shared_signin::NetError::Unavailable: return SigninOutcome::Unavailable;
    case shared_signin::NetError::BadReply: return SigninOutcome::BadReply;
  }
  // An error that matches no case is treated as an unavailable server, so the caller still gets an
  // outcome it can name.
  return SigninOutcome::Unavailable;
}

}  // namespace vemra::signin
