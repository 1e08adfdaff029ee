/*
 * Gives the setup hook its means of running a program and reading what it prints, built on
 * platform::run_process.
 */
#include "src/shell/shell_services.h"

#include "platform/process.h"

namespace vemra::shell {
namespace {

std::optional<std::string> capture_stdout(const std::vector<std::string>& argv) {
  // With the null device as input, a child that reads gets end of file at once instead of waiting
  // for someone to type.
  auto ran = platform::run_process(argv, platform::ProcessOptions{.stdin_mode = platform::Input::null_device,
                                                                  .stdout_mode = platform::Output::capture,
                                                                  .stderr_mode = platform::Output::null_device,
                                                                  .no_console = true});
  // Nothing is returned when the run itself fails; a program that ran and printed nothing gives an
  // empty string.
  if (!ran) return std::nullopt;
  return std::move(ran).value().stdout_text;
}

}  // namespace

ShellServices default_shell_services() { return ShellServices{.capture_output = capture_stdout}; }

}  // namespace vemra::shell
