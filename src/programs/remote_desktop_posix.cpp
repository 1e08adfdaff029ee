// Linux elevates the engine through pkexec.
#include "src/programs/remote_desktop.h"

namespace vemra::programs {

std::string_view program_suffix() { return ""; }

ElevatedStart rd_elevated_start(const std::filesystem::path& engine, const std::vector<std::string>& options,
                                bool wait) {
  // pkexec takes the program and its arguments as they are: there is no command text to quote.
  std::vector<std::string> argv = {"pkexec", engine.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return {.argv = std::move(argv), .wait = wait};
}

}  // namespace vemra::programs
