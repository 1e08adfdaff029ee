#include "src/shell/command_line_modes.h"

namespace vemra::shell {

std::optional<int> run_command_line_modes(const std::vector<std::string>&) { return std::nullopt; }

}  // namespace vemra::shell
