// The shell module itself: its two entries, start-up from the web engine's switches on and the
// sign-out mode.
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/gtk/gtk_app.h"
#include "platform/invoke_key.h"
#include "platform/os.h"
#include "src/shell/router.h"
#include "src/shell/setup_shell.h"
#include "src/shell/shell_module.h"
#include "src/shell/shell_services.h"
#include "src/shell/start_address.h"
#include "src/shell/webkit_switches.h"
#include "src/shell/window_title.h"
#include "src/signin/command_line_modes.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

// Moves the context out of the caller's object, which is left moved-from, and ends the process
// itself through std::exit or platform::fatal.
[[noreturn]] void run_windowed_shell(context::AppContext* app_context_in, int argc, char** argv) {
  context::AppContext app_context = std::move(*app_context_in);
  // Reads the config while app_context still holds it; the options below take the context away.
  platform::set_application_identity(app_context.config.identifier);
  std::vector<std::string> args(argv, argv + argc);

  // The switches are environment variables, so they have to be in place before run_gtk_app brings
  // up the web engine in this process.
  apply_webkit_switches();
  std::string start_address = choose_start_address(args, build::PANEL_URL);
  std::string title = window_title();

  platform::gtk::GtkAppOptions options{
      .context = std::move(app_context),
      .invoke_key = platform::make_invoke_key(),
      .invoke_handler = dispatch_command,
      .setup = [title = std::move(title), start_address = std::move(start_address)](platform::App& app) {
        // The closure owns both strings, so the hook does not lean on this function's emptied
        // locals.
        return setup_shell(app, title, start_address, default_shell_services());
      },
  };
  try {
    platform::Result<int> ran = platform::gtk::run_gtk_app(std::move(options));
    if (!ran) platform::fatal(kRunFailed, ran.error());
    // std::exit does not unwind this frame: locals such as args are not destroyed, while static
    // objects are.
    std::exit(ran.value());
  } catch (const std::exception& e) {
    // An exception ends the same way as an error result, under the same heading.
    platform::fatal(kRunFailed, e.what());
  }
}

}  // namespace
}  // namespace vemra::shell

// C linkage keeps the symbol equal to kWindowedShellEntry, by which it is looked up. The signature
// must stay in step with WindowedShellMain, since a cast from a plain pointer checks nothing.
extern "C" [[gnu::visibility("default")]] void vemra_windowed_shell_main(vemra::context::AppContext* app_context,
                                                                         int argc, char** argv) {
  vemra::shell::run_windowed_shell(app_context, argc, argv);
}

extern "C" [[gnu::visibility("default")]] int vemra_signout_mode_main() {
  return vemra::signin::signout_mode(stdout, stderr);
}
