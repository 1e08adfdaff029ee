// Linux: programs carry no suffix, the environment is bytes, and the engine is elevated
// through pkexec.
#include "src/programs/remote_desktop.h"

#include <cstdlib>

namespace vemra::programs {

std::string_view program_suffix() { return ""; }

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

ElevatedStart rd_elevated_start(const std::filesystem::path& engine, const std::vector<std::string>& options,
                                bool wait) {
  // pkexec takes the program and its arguments as they are: there is no command text to quote.
  std::vector<std::string> argv = {"pkexec", engine.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return {.argv = std::move(argv), .wait = wait};
}

}  // namespace vemra::programs
