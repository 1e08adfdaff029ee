/*
 * Swaps the main window's first address for one carrying a ticket when a stored shared record can
 * still be renewed. startup_signin_handoff checks the switch, notes the latest sign-out stamp and
 * takes the device lock; renew_and_mint then loads the record, refreshes the session, stores the
 * new token and mints the ticket. Any failure on the way ends in the plain start address, with the
 * outcome in the log.
 */
#include "src/signin/startup_handoff.h"

#include "shared-signin/context.h"
#include "shared-signin/device_lock.h"
#include "shared-signin/record.h"
#include "shared-signin/server_calls.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/url.h"
#include "shared-signin/vault.h"
#include "src/signin/signed_out_mark.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_outcome.h"
#include "src/signin/signin_switch.h"

namespace vemra::signin {
namespace {

using shared_signin::fail;
using Handoff = shared_signin::Expected<std::string, SigninOutcome>;

// Only a refused token deletes the record; an unreachable server leaves it for next time.
SigninOutcome refresh_failure(const shared_signin::SigninContext& context, shared_signin::NetError error) {
  if (error != shared_signin::NetError::Rejected) return SigninOutcome::Offline;
  // A record that cannot be deleted now is refused again at the next start.
  (void)shared_signin::delete_shared_record(context);
  return SigninOutcome::Refused;
}

Handoff renew_and_mint(shared_signin::SigninContext& context, const std::string& start_address) {
  const auto loaded = shared_signin::load_shared_record(context);
  if (!loaded) return fail(SigninOutcome::NoVault);
  // Two layers: the outer result fails when the vault cannot be read, the inner value is empty
  // when it holds no record.
  if (!loaded.value()) return fail(SigninOutcome::NoRecord);
  const shared_signin::SharedRecord& record = *loaded.value();

  // Built only now: most starts find no record, and the HTTP library's set-up is not free.
  context.client = shared_signin::signin_http_client(context.client.origin);
  auto session = shared_signin::refresh_session(context.client, record.refresh_token);
  if (!session) return fail(refresh_failure(context, session.error()));
  // The user id carries over from the old record; only the refresh token is replaced.
  const auto renewed = shared_signin::make_shared_record(record.user_id, session.value().refresh_token);
  if (!renewed) return fail(SigninOutcome::NoVault);
  // Stored before the ticket is minted, so the renewed token is kept even when the mint then fails
  // as Offline.
  if (!shared_signin::store_shared_record(context, shared_signin::shared_record_to_json(*renewed))) return fail(SigninOutcome::NoVault);

  auto ticket = shared_signin::mint_ticket(context.client, session.value().token);
  // A rejected mint deletes the record stored just above, by the same rule as a rejected refresh.
  if (!ticket) return fail(refresh_failure(context, ticket.error()));
  return shared_signin::handoff_url(ticket.value(), shared_signin::normalize_next_path(start_address), context.client.origin);
}

}  // namespace

std::string startup_signin_handoff(const std::string& start_address, std::string_view origin) {
  if (!shared_signin_enabled()) {
    signin_log("start: off");
    return start_address;
  }
  // The client has only its origin here; renew_and_mint reads that origin when it builds the real
  // client.
  shared_signin::SigninContext context{.state_folder = shared_signin::signin_dir(),
                                .lock_wait = std::chrono::seconds(3),
                                .client = shared_signin::SigninClient{.origin = std::string(origin)}};
  // Only sign-outs made after start-up are acted on.
  last_seen_signed_out_at().store(shared_signin::read_signed_out_at(context.state_folder));

  // One hold of the lock spans load, refresh and store, so two programs that both take it cannot
  // renew the same record at once.
  auto lock = shared_signin::acquire_device_lock(context.state_folder, context.lock_wait);
  Handoff handoff = lock ? renew_and_mint(context, start_address) : Handoff(fail(SigninOutcome::Busy));
  if (lock) shared_signin::release_device_lock(lock.value());
  if (!handoff) {
    signin_log("start: own sign-in (" + std::string(outcome_word(handoff.error())) + ")");
    return start_address;
  }
  signin_log("start: shared session \xE2\x86\x92 ticket hand-off");
  return std::move(handoff).value();
}

}  // namespace vemra::signin
