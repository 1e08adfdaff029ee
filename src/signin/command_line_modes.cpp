#include "src/signin/command_line_modes.h"

#include <algorithm>

#include "shared-signin/context.h"
#include "shared-signin/sign_out.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"

namespace vemra::shell {
namespace {

signin::SigninContext mode_context() {
  return signin::SigninContext{.state_folder = signin::signin_dir(),
                               .lock_wait = std::chrono::seconds(3),
                               .client = signin::signin_http_client()};
}

void print_line(std::FILE* stream, const char* line) {
  std::fprintf(stream, "shared sign-in: %s\n", line);
  std::fflush(stream);
}

int state_mode(std::FILE* out) {
  // The state needs the store only: no HTTP client is built.
  const auto loaded = signin::load_shared_record(signin::SigninContext{.state_folder = signin::signin_dir()});
  print_line(out, loaded.ok() && loaded.value().has_value() ? "signed in" : "signed out");
  return 0;
}

int signout_mode(std::FILE* out, std::FILE* err) {
  auto context = mode_context();
  const auto signed_out = signin::sign_out_everywhere(context);
  if (!signed_out) {
    print_line(err, signed_out.error() == signin::SignoutError::Busy ? "sign-out failed (busy)"
                                                                      : "sign-out failed (no-vault)");
    return 2;
  }
  print_line(out, signed_out.value() ? "signed out (record removed)" : "signed out (no record)");
  return 0;
}

}  // namespace

std::optional<SigninMode> find_signin_mode(const std::vector<std::string>& args) {
  const auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  if (has("--vemra-signin-state")) return SigninMode::State;
  if (has("--vemra-signout")) return SigninMode::Signout;
  return std::nullopt;
}

std::optional<int> run_command_line_modes(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  const auto mode = find_signin_mode(args);
  if (!mode) return std::nullopt;
  return *mode == SigninMode::State ? state_mode(out) : signout_mode(out, err);
}

}  // namespace vemra::shell
