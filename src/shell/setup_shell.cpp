#include "src/shell/setup_shell.h"

#include "address/address_reader.h"
#include "src/downloads/download_commands.h"
#include "src/shell/offline_page.h"
#include "src/shell/page_scripts.h"
#include "src/shell/script_string.h"
#include "src/shell/window_title.h"
#include "src/signin/signin_switch.h"
#include "src/signin/signout_watchers.h"
#include "src/signin/startup_handoff.h"

namespace vemra::shell {
namespace {

// The main window opens maximised; this is its size when the desktop unmaximises it, and the
// least it may be made.
constexpr platform::Size kMainWindowSize{1280, 800};
constexpr platform::Size kMainWindowMinSize{480, 360};

}  // namespace

std::string main_init_script(std::string_view start_address, std::string_view boot_language) {
  return "window.__VM_PANEL_URL=" + script_string(start_address) + ";\nwindow.__VM_BOOT_LANG=" +
         script_string(boot_language) + ";\n" + page_scripts();
}

platform::Status setup_shell(platform::App& app, const std::string& title, const std::string& start_address,
                             const ShellServices& services) {
  downloads::register_download_slots(app);
  // The hand-off address only opens the window; everything else keeps the start address.
  const std::string window_address = signin::startup_signin_handoff(start_address);

  platform::WindowOptions options{
      .label = "main",
      .title = title,
      .inner_size = kMainWindowSize,
      .min_inner_size = kMainWindowMinSize,
      .maximized = true,
      .visible = true,
      .focused = true,
      .init_script_main_frame_only = true,
  };
  if (window_address.size() >= 4 && window_address.starts_with("http")) {
    if (!address::parse_url(window_address)) return platform::CommandError{"invalid start address: not an absolute address"};
    // Opened as given: normalising would decode the escapes inside the hand-off's query values.
    options.url = window_address;
  } else {
    options.local_page = "index.html";
  }

  const std::string language = boot_language(app.context().config, services.capture_output);
  options.init_script = main_init_script(start_address, language);

  auto window = app.build_window(options);
  if (!window) return window.failure();

  if (start_address.starts_with("http")) install_offline_page(*window.value(), window_title(), start_address);
  if (signin::shared_signin_enabled()) return signin::install_signout_watchers(window.value(), start_address);
  return platform::ok_status();
}

}  // namespace vemra::shell
