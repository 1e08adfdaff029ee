// Windows elevates the engine through PowerShell's RunAs.
#include "src/programs/remote_desktop.h"

namespace vemra::programs {

std::string_view program_suffix() { return ".exe"; }

// `wait` is not needed here: the command text itself says -Wait when the set-password start waits.
ElevatedStart rd_elevated_start(const std::filesystem::path& engine, const std::vector<std::string>& options,
                                bool /*wait*/) {
  return powershell_elevated_start(options.size() == 2 ? rd_set_password_command(engine, options[1])
                                                       : rd_start_command(engine));
}

}  // namespace vemra::programs
