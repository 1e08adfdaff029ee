/*
 * Answers the sign-in state from the stored shared record, and recognises the mode options among
 * the program's arguments.
 */
#include "src/signin/command_line_modes.h"

#include <algorithm>

#include "shared-signin/context.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"

namespace vemra::signin {

void print_mode_line(std::FILE* stream, const char* line) {
  std::fprintf(stream, "shared sign-in: %s\n", line);
  std::fflush(stream);
}

int signin_state_mode(std::FILE* out) {
  // The state needs the store only: no HTTP client is built.
  const auto loaded = shared_signin::load_shared_record(shared_signin::SigninContext{.state_folder = shared_signin::signin_dir()});
  // A failed load prints the same as a missing record, so a store that cannot be read shows as
  // "signed out" and the exit code stays 0.
  print_mode_line(out, loaded.ok() && loaded.value().has_value() ? "signed in" : "signed out");
  return 0;
}

std::optional<SigninMode> find_signin_mode(const std::vector<std::string>& args) {
  // Compares whole arguments: "--vemra-signout" matches, "--vemra-signout=1" does not.
  const auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  if (has("--vemra-signin-state")) return SigninMode::State;
  if (has("--vemra-signout")) return SigninMode::Signout;
  return std::nullopt;
}

}  // namespace vemra::signin
