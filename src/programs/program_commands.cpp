#include "src/programs/program_commands.h"

#include <exception>

#include "platform/runtime.h"
#include "src/commands/command_args.h"
#include "src/programs/installed_programs.h"
#include "src/programs/program_launch.h"
#include "src/programs/remote_desktop.h"
#include "vemra/build_config.h"

namespace vemra::programs {

platform::CommandResult run_sibrel_installed(platform::InvokeCall& /*call*/) {
  // Runs on the blocking pool (the router's blocking task); a failure inside is the lost task.
  try {
    return list_installed_apps();
  } catch (const std::exception&) {
    return platform::CommandError{platform::kLostTask};
  }
}

platform::CommandResult run_sibrel_launch(platform::InvokeCall& call) {
  VEMRA_ARG(path, commands::text_arg(call, "path"));
  return vemra_sibrel_launch(path);
}

platform::CommandResult run_rd_info(platform::InvokeCall& /*call*/) { return vemra_rd_info(build::PANEL_URL); }

platform::CommandResult run_rd_start(platform::InvokeCall& /*call*/) { return vemra_rd_start(build::PANEL_URL); }

platform::CommandResult run_rd_set_password(platform::InvokeCall& call) {
  VEMRA_ARG(password, commands::text_arg(call, "password"));
  return vemra_rd_set_password(build::PANEL_URL, password);
}

platform::CommandResult run_rd_new_password(platform::InvokeCall& /*call*/) {
  return vemra_rd_new_password(build::PANEL_URL);
}

}  // namespace vemra::programs
