#include "src/shell/setup_shell.h"

#include "platform/url.h"
#include "src/downloads/download_commands.h"
#include "src/shell/offline_page.h"
#include "src/shell/page_scripts.h"
#include "src/shell/script_string.h"
#include "src/shell/start_address.h"

namespace vemra::shell {

std::string main_init_script(std::string_view start_address, std::string_view boot_language) {
  return "window.__VM_PANEL_URL=" + script_string(start_address) + ";\nwindow.__VM_BOOT_LANG=" +
         script_string(boot_language) + ";\n" + page_scripts();
}

Status setup_shell(platform::App& app, const std::string& title, const std::string& start_address,
                             const ShellServices& services) {
  register_download_slots(app);
  // The start-up sign-in hand-off may later replace the address the window opens.
  const std::string window_address = start_address;

  platform::WindowOptions options{
      .label = "main",
      .title = title,
      .inner_size = platform::Size{1280, 800},
      .min_inner_size = platform::Size{480, 360},
      .maximized = true,
      .visible = true,
      .focused = true,
      .init_script_main_frame_only = true,
  };
  if (window_address.size() >= 4 && window_address.starts_with("http")) {
    if (!platform::parse_url(window_address)) return CommandError{"invalid start address: not an absolute address"};
    options.url = window_address;  // opened as given
  } else {
    options.local_page = "index.html";
  }

  const std::string language = boot_language(app.context().config, services.capture_output);
  options.init_script = main_init_script(start_address, language);

  auto window = app.build_window(options);
  if (!window) return CommandError{window.error()};

  if (start_address.starts_with("http")) install_offline_page(*window.value(), shell::window_title(), start_address);
  return ok_status();
}

}  // namespace vemra::shell
