#include "src/shell/gate_commands.h"

#include "src/commands/command_args.h"
#include "src/commands/panel_host.h"

namespace vemra::shell {
namespace {

// A gate command takes the calling window and no page arguments.
template <platform::Result<nlohmann::json> (*Handler)(platform::Window&)>
platform::CommandResult with_window(platform::InvokeCall& call) {
  VEMRA_ARG(window, commands::calling_window(call));
  return Handler(*window);
}

}  // namespace

platform::Result<nlohmann::json> vemra_gate_open(platform::Window& window) {
  if (!commands::is_own_page(window)) return platform::CommandError{"gate: not the application's own page"};
  auto shown = window.show();
  if (!shown) return shown.failure();
  return nlohmann::json(nullptr);
}

platform::Result<nlohmann::json> vemra_gate_show(platform::Window& window) { return vemra_gate_open(window); }

platform::Result<nlohmann::json> vemra_app_ready(platform::Window& window) {
  if (!commands::is_own_page(window)) return platform::CommandError{"ready: not the application's own page"};
  return nlohmann::json(nullptr);
}

platform::CommandResult run_gate_open(platform::InvokeCall& call) { return with_window<vemra_gate_open>(call); }
platform::CommandResult run_gate_show(platform::InvokeCall& call) { return with_window<vemra_gate_show>(call); }
platform::CommandResult run_app_ready(platform::InvokeCall& call) { return with_window<vemra_app_ready>(call); }

}  // namespace vemra::shell
