// An argv as one Windows command line, the form CreateProcessW takes: each argument quoted so
// the C runtime's parser reads it back as it was, and, on a line that cmd.exe reads first, so
// that cmd finds nothing of its own language in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemra::platform {

// One argument as the C runtime (CommandLineToArgvW) reads it back: quoted when empty or
// holding a blank or a quote; quotes escaped; backslashes doubled only before a quote or the
// closing quote.
std::string quote_windows_argument(std::string_view argument);

// The arguments quoted and joined by single spaces. When argv[0] names cmd.exe, every further
// argument holding a character cmd reads (a blank, & | < > ^ ( ) , ; = " or %) is quoted so cmd
// sees those characters inside double quotes: each % stands between two quoted pieces, so no
// %NAME% is ever a variable to expand ("50%" is "50"%""), and what an argument's own quote
// leaves outside cmd's quotes is escaped with ^. The runtime of the program cmd starts reads
// each argument back unchanged.
std::string windows_command_line(const std::vector<std::string>& argv);

}  // namespace vemra::platform
