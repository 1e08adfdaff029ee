// The command-line modes that answer without opening a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vemra::shell {

// The exit code when one of the modes' options is on the command line; nothing otherwise,
// and start-up goes on. No option is recognised until the shared sign-in modes are built in.
std::optional<int> run_command_line_modes(const std::vector<std::string>& args);

}  // namespace vemra::shell
