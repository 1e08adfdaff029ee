// The Windows program has no shell module to load: its sign-out mode is linked in, and there is
// no web view yet (the WebView2 counterpart of platform/gtk/), so asking for a window fails.
#include "src/shell/module_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "src/shell/shell_module.h"
#include "src/signin/command_line_modes.h"

namespace vemra::shell {
namespace {

int signout_mode_main() { return signin::signout_mode(stdout, stderr); }

}  // namespace

std::filesystem::path shell_module_path(const std::filesystem::path& program) { return program; }

platform::Result<void*> load_shell_module_entry(const char* name) {
  if (std::strcmp(name, kSignoutModeEntry) == 0) return reinterpret_cast<void*>(&signout_mode_main);
  if (std::strcmp(name, kWindowedShellEntry) == 0)
    return platform::Failure{"this Windows build has no web view: it runs only --vemra-signin-state and --vemra-signout"};
  return platform::Failure{std::string("no entry ") + name};
}

}  // namespace vemra::shell
