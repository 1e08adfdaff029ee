// The setup hook: runs once when the event loop is ready and opens the main window.
#pragma once

#include <string>

#include "platform/app.h"
#include "src/shell/boot_language.h"

namespace vemra::shell {

struct ShellServices {
  CaptureOutput capture_output;  // runs `reg` for the boot language
};

// The init script of the main window: its two page globals, then the page scripts.
std::string main_init_script(std::string_view start_address, std::string_view boot_language);

platform::Status setup_shell(platform::App& app, const std::string& title, const std::string& start_address,
                             const ShellServices& services);

}  // namespace vemra::shell
