// The operating-system services the setup hook uses in the running shell.
#pragma once

#include "src/shell/setup_shell.h"

namespace vemra::shell {

ShellServices default_shell_services();

}  // namespace vemra::shell
