// Apart from the state mode: signing out needs the HTTP client, whose libraries the state
// mode's process never loads.
#include <chrono>

#include "shared-signin/context.h"
#include "shared-signin/sign_out.h"
#include "shared-signin/state_folder.h"
#include "src/signin/command_line_modes.h"

namespace vemra::signin {

// Exit code 0 covers both a removed record and no record; 2 means the sign-out failed, with the
// reason on `err` and nothing on `out`.
int signout_mode(std::FILE* out, std::FILE* err) {
  auto context = shared_signin::SigninContext{.state_folder = shared_signin::signin_dir(),
                                       .lock_wait = std::chrono::seconds(3),
                                       .client = shared_signin::signin_http_client()};
  const auto signed_out = shared_signin::sign_out_everywhere(context);
  if (!signed_out) {
    print_mode_line(err, signed_out.error() == shared_signin::SignoutError::Busy ? "sign-out failed (busy)"
                                                                          : "sign-out failed (no-vault)");
    return 2;
  }
  print_mode_line(out, signed_out.value() ? "signed out (record removed)" : "signed out (no record)");
  return 0;
}

// An empty result means the arguments name no sign-in mode, which keeps that case distinct from
// exit code 0. Otherwise the mode has already run and the value is its exit code.
std::optional<int> run_command_line_modes(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const auto mode = find_signin_mode(args);
  if (!mode) return std::nullopt;
  return *mode == SigninMode::State ? signin_state_mode(out) : signout_mode(out, err);
}

}  // namespace vemra::signin
