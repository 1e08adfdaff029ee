/*
 * Carries out the page's shared sign-in commands; the router arms gather what a command needs and
 * pass it on. Commands that take a window first check that it shows the shell's own page, and
 * reject with "no" before they touch the store. Mint and share run through hand_to_task, both
 * forget commands through forget_shared_signin; these put the work on the blocking pool and wait
 * for it, while the state is read on the calling thread. With sign-in switched off the answer is
 * false, not an error.
 */
#include "src/signin/signin_commands.h"

#include <functional>
#include <string>

#include "platform/runtime.h"
#include "shared-signin/context.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"
#include "src/commands/command_args.h"
#include "src/commands/panel_host.h"
#include "src/signin/signed_out_mark.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_switch.h"
#include "src/signin/signin_tasks.h"

namespace vemra::signin {
namespace {

platform::CommandError rejected(SigninOutcome outcome) { return platform::CommandError{std::string(outcome_word(outcome))}; }

// Waits for a blocking task on the pool; a task that ended without a result is "worker".
SigninResult on_blocking_pool(std::function<SigninResult()> task) {
  auto done = platform::Runtime::instance().block_on<SigninResult>(std::move(task));
  // Two layers of failure meet here: an empty done means the pool gave no result, while a task's
  // own failure travels inside the value and keeps its word.
  if (!done) return shared_signin::fail(SigninOutcome::Worker);
  return std::move(*done);
}

platform::Result<nlohmann::json> answer(const SigninResult& result) {
  // Tests for failure, not for the boolean: a task that succeeded with false still resolves, as
  // JSON false.
  if (!result) return rejected(result.error());
  return nlohmann::json(result.value());
}

using Task = SigninResult (*)(const std::filesystem::path&, std::string_view, std::string_view);

// The common path of mint and share, which differ only in the argument and the task.
platform::Result<nlohmann::json> hand_to_task(platform::Window& window, const std::string& argument,
                                    Task task) {
  // Checked before the switch, so a page that is not the shell's own gets "no" even when sign-in
  // is off.
  if (!commands::is_own_page(window)) return rejected(SigninOutcome::No);
  if (!shared_signin_enabled()) return nlohmann::json(false);
  // The closure holds its own copies of the folder and the argument, so the views handed to the
  // task stay valid for as long as it runs.
  return answer(on_blocking_pool([folder = shared_signin::signin_dir(), argument, task] {
    return task(folder, argument, build::PLATFORM_ORIGIN);
  }));
}

}  // namespace

platform::Result<nlohmann::json> vemra_signin_state(platform::Window& window) {
  if (!commands::is_own_page(window)) return rejected(SigninOutcome::No);
  bool signed_in = false;
  if (shared_signin_enabled()) {
    const auto loaded = shared_signin::load_shared_record(shared_signin::SigninContext{.state_folder = shared_signin::signin_dir()});
    // A record that fails to load counts as not signed in; the page sees false, not a rejection.
    signed_in = loaded.ok() && loaded.value().has_value();
  }
  return nlohmann::json{{"signed_in", signed_in}};
}

platform::Result<nlohmann::json> vemra_signin_mint(platform::Window& window, const std::string& access) {
  return hand_to_task(window, access, mint_shared_record);
}

platform::Result<nlohmann::json> vemra_signin_share(platform::Window& window, const std::string& ticket) {
  return hand_to_task(window, ticket, adopt_shared_record);
}

// False has two sources here: sign-in is off, or the task itself answered false.
SigninResult forget_shared_signin() {
  if (!shared_signin_enabled()) return false;
  return on_blocking_pool([folder = shared_signin::signin_dir()] { return forget_shared_record(folder); });
}

platform::Result<nlohmann::json> vemra_signin_forget() { return answer(forget_shared_signin()); }

platform::Result<nlohmann::json> vemra_signin_forget_here(platform::Window& window) {
  if (!commands::is_own_page(window)) return rejected(SigninOutcome::No);
  const SigninResult forgot = forget_shared_signin();
  // Leaves before the stamp or the window is touched, so after a failed sign-out the page and its
  // cookies stay as they were.
  if (!forgot) return rejected(forgot.error());
  // Marked as acted on before the window is reset, so this program's watchers leave it be.
  last_seen_signed_out_at().exchange(shared_signin::read_signed_out_at(shared_signin::signin_dir()));
  signin_log("forget: this app clears its cookies now");
  // The record is gone, which is what the page asked; a window that can no longer be cleared or
  // navigated is closing.
  (void)window.clear_browsing_data();
  // Comes after the clearing, so the panel loads without the old browsing data.
  if (commands::panel_address()) (void)window.navigate(build::PANEL_URL);
  // May be false, with sign-in off for example; the window has been cleared all the same.
  return nlohmann::json(forgot.value());
}

platform::CommandResult run_signin_state(platform::InvokeCall& call) {
  VEMRA_ARG(window, commands::calling_window(call));
  return vemra_signin_state(*window);
}

platform::CommandResult run_signin_mint(platform::InvokeCall& call) {
  VEMRA_ARG(window, commands::calling_window(call));
  VEMRA_ARG(access, commands::text_arg(call, "access"));
  return vemra_signin_mint(*window, access);
}

platform::CommandResult run_signin_share(platform::InvokeCall& call) {
  VEMRA_ARG(window, commands::calling_window(call));
  VEMRA_ARG(ticket, commands::text_arg(call, "ticket"));
  return vemra_signin_share(*window, ticket);
}

platform::CommandResult run_signin_forget(platform::InvokeCall&) { return vemra_signin_forget(); }

platform::CommandResult run_signin_forget_here(platform::InvokeCall& call) {
  VEMRA_ARG(window, commands::calling_window(call));
  return vemra_signin_forget_here(*window);
}

}  // namespace vemra::signin
