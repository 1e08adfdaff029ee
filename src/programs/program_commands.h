// The router's arms of the installed-programs and remote-desktop commands.
#pragma once

#include "platform/invoke.h"

namespace vemra::programs {

platform::CommandResult run_sibrel_installed(platform::InvokeCall& call);
platform::CommandResult run_sibrel_launch(platform::InvokeCall& call);
platform::CommandResult run_rd_info(platform::InvokeCall& call);
platform::CommandResult run_rd_start(platform::InvokeCall& call);
platform::CommandResult run_rd_set_password(platform::InvokeCall& call);
platform::CommandResult run_rd_new_password(platform::InvokeCall& call);

}  // namespace vemra::programs
