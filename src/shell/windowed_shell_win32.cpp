// The Windows program has no shell module to load: its sign-out mode is linked in, and there is
// no web view yet (the WebView2 counterpart of platform/gtk/), so asking for a window fails.
#include "src/shell/windowed_shell.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os.h"
#include "src/signin/command_line_modes.h"

namespace vemra::shell {
namespace {

int signout_mode_main() { return signout_mode(stdout, stderr); }

}  // namespace

void identify_program(const context::AppContext& app_context) {
  platform::set_application_identity(app_context.config.identifier);
}

std::filesystem::path shell_module_path(const std::filesystem::path& program) { return program; }

Result<void*> load_shell_module_entry(const char* name) {
  if (std::strcmp(name, kSignoutModeEntry) == 0) return reinterpret_cast<void*>(&signout_mode_main);
  if (std::strcmp(name, kWindowedShellEntry) == 0)
    return CommandError{"this Windows build has no web view: it runs only --vemra-signin-state and --vemra-signout"};
  return CommandError{std::string("no entry ") + name};
}

}  // namespace vemra::shell
