// What the process owes the desktop before the command-line modes run.
#pragma once

#include "context/app_context.h"

namespace vemra::shell {

// The application user-model id on Windows. Nothing on Linux, where the windowed shell names the
// program with GTK.
void identify_program(const context::AppContext& app_context);

}  // namespace vemra::shell
