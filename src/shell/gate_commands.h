// The own-page gate: the three commands that only the shell's own page may call.
#pragma once

#include "platform/invoke.h"
#include "platform/window.h"

namespace vemra::shell {

platform::Result<nlohmann::json> vemra_gate_open(platform::Window& window);
platform::Result<nlohmann::json> vemra_gate_show(platform::Window& window);
platform::Result<nlohmann::json> vemra_app_ready(platform::Window& window);

// Router arms: read the calling window, then run the command.
platform::CommandResult run_gate_open(platform::InvokeCall& call);
platform::CommandResult run_gate_show(platform::InvokeCall& call);
platform::CommandResult run_app_ready(platform::InvokeCall& call);

}  // namespace vemra::shell
