// The command-line sign-in modes that answer without opening a window. They run before
// GTK or the web engine is touched, so they work without a display.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vemra::signin {

enum class SigninMode { State, Signout };

// `--vemra-signin-state` or `--vemra-signout` as a whole argument anywhere, the program's own
// path included; the state mode wins when both are there.
std::optional<SigninMode> find_signin_mode(const std::vector<std::string>& args);

// "shared sign-in: " and the line, flushed at once.
void print_mode_line(std::FILE* stream, const char* line);

// Prints "signed in" or "signed out" on `out`; always 0. Needs the credential store only.
int signin_state_mode(std::FILE* out);
// Signs out everywhere; 0 after its line on `out`, or 2 after its line on `err`.
int signout_mode(std::FILE* out, std::FILE* err);

// The exit code when one of the modes' options is on the command line (0, or 2 for a failed
// sign-out), after its one line on `out` or `err`; nothing otherwise, and start-up goes on.
// The shared sign-in switch does not apply here.
std::optional<int> run_command_line_modes(const std::vector<std::string>& args, std::FILE* out = stdout,
                                          std::FILE* err = stderr);

}  // namespace vemra::signin
