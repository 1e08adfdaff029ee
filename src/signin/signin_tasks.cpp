/*
 * Creates, replaces and removes the shared sign-in record. Minting and adopting differ only in
 * where the ticket comes from: both turn away blank input first, then take the device lock,
 * exchange the ticket for a session and store that session's user id and refresh token. Forgetting
 * skips under_lock and leaves the work to the sign-out call. Failures from the server, the vault
 * or the lock become a SigninOutcome that is both logged and returned.
 */
#include "src/signin/signin_tasks.h"

#include <string>

#include "shared-signin/context.h"
#include "shared-signin/device_lock.h"
#include "shared-signin/record.h"
#include "shared-signin/server_calls.h"
#include "shared-signin/sign_out.h"
#include "shared-signin/vault.h"
#include "src/commands/unicode_text.h"
#include "src/signin/signin_log.h"

namespace vemra::signin {
namespace {

using shared_signin::fail;

shared_signin::SigninContext task_context(const std::filesystem::path& folder, std::string_view origin) {
  return shared_signin::SigninContext{.state_folder = folder,
                               .lock_wait = std::chrono::seconds(3),
                               .client = shared_signin::signin_http_client(std::string(origin))};
}

// The session's user id and refresh token as the new shared record.
SigninResult store_session(const shared_signin::SigninContext& context, const shared_signin::ClientSession& session) {
  const auto record = shared_signin::make_shared_record(session.user_id, session.refresh_token);
  // A record that cannot be built and one that cannot be written give the same outcome, so the log
  // does not tell them apart.
  if (!record) return fail(SigninOutcome::NoVault);
  if (!shared_signin::store_shared_record(context, shared_signin::shared_record_to_json(*record))) return fail(SigninOutcome::NoVault);
  return true;
}

// The exchange comes before the write, so a ticket that fails leaves the stored record as it was.
SigninResult exchange_and_store(shared_signin::SigninContext& context, std::string_view ticket) {
  auto session = shared_signin::exchange_ticket(context.client, ticket);
  if (!session) return fail(net_error_outcome(session.error()));
  return store_session(context, session.value());
}

// Runs `locked` under the device lock, releases it, then writes the task's one line.
template <class Locked>
SigninResult under_lock(shared_signin::SigninContext& context, std::string_view task, Locked locked) {
  auto lock = shared_signin::acquire_device_lock(context.state_folder, context.lock_wait);
  // Without the lock `locked` is not called at all: no ticket is spent and the result is Busy.
  SigninResult result = lock ? locked() : SigninResult(fail(SigninOutcome::Busy));
  if (lock) shared_signin::release_device_lock(lock.value());
  std::string line(task);
  // `task` already ends in a colon and a space, so a success reads "mint: shared record written".
  line.append(result ? std::string_view("shared record written") : outcome_word(result.error()));
  signin_log(line);
  return result;
}

// Logs in the same form as under_lock but takes no lock, as blank input leads to no server call
// and no write.
SigninResult refuse_blank(std::string_view task, SigninOutcome outcome) {
  std::string line(task);
  line.append(outcome_word(outcome));
  signin_log(line);
  return fail(outcome);
}

}  // namespace

SigninResult mint_shared_record(const std::filesystem::path& folder, std::string_view access,
                                std::string_view origin) {
  constexpr std::string_view kTask = "mint: ";
  auto context = task_context(folder, origin);
  if (commands::is_blank(access)) return refuse_blank(kTask, SigninOutcome::BadToken);
  return under_lock(context, kTask, [&]() -> SigninResult {
    // The page's token goes out exactly as given; only the blank test trims it.
    auto ticket = shared_signin::mint_ticket(context.client, access);
    if (!ticket) return fail(net_error_outcome(ticket.error()));
    return exchange_and_store(context, ticket.value());
  });
}

SigninResult adopt_shared_record(const std::filesystem::path& folder, std::string_view ticket,
                                 std::string_view origin) {
  constexpr std::string_view kTask = "adopt: ";
  auto context = task_context(folder, origin);
  if (commands::is_blank(ticket)) return refuse_blank(kTask, SigninOutcome::BadTicket);
  // The lambda holds `context` and `ticket` by reference, which is sound because under_lock runs
  // it before returning.
  return under_lock(context, kTask, [&] { return exchange_and_store(context, ticket); });
}

SigninResult forget_shared_record(const std::filesystem::path& folder, std::string_view origin) {
  auto context = task_context(folder, origin);
  // Sign-out everywhere takes and releases the lock itself.
  const auto signed_out = shared_signin::sign_out_everywhere(context);
  if (!signed_out) {
    // Busy is the one sign-out error told apart; each other one is reported as NoVault.
    const auto outcome = signed_out.error() == shared_signin::SignoutError::Busy ? SigninOutcome::Busy : SigninOutcome::NoVault;
    signin_log("forget: " + std::string(outcome_word(outcome)));
    return fail(outcome);
  }
  signin_log(signed_out.value() ? "forget: record removed" : "forget: no record");
  // Finding no record is a success with the value false, not an error.
  return signed_out.value();
}

}  // namespace vemra::signin
