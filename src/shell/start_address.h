// The start address: the panel, or an address of its host given on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemra::shell {

// Argument 1 when it is an https address on the panel's host, exactly as typed; else the
// panel address. `args` holds the program's path first.
std::string choose_start_address(const std::vector<std::string>& args, std::string_view panel_url);

}  // namespace vemra::shell
