#include "src/shell/start_address.h"

#include <cstdlib>

#include "platform/os.h"
#include "address/address_reader.h"
#include "src/commands/panel_host.h"

namespace vemra::shell {

std::string choose_start_address(const std::vector<std::string>& args, std::string_view panel_url) {
  std::string panel(panel_url);
  if (args.size() < 2) return panel;
  auto candidate = address::parse_url(args[1]);
  auto own = address::parse_url(panel_url);
  if (!candidate || !own) return panel;
  return commands::is_on_panel_host(*candidate, *own) ? args[1] : panel;
}

std::string window_title_for(std::uint16_t language_id) {
  constexpr std::uint16_t kPersian = 0x29;
  return (language_id & 0x3FF) == kPersian ? "سوندرل" : "Sundrel";
}

std::string window_title() { return window_title_for(platform::user_default_ui_language()); }

namespace {

// WebKitGTK's DMA-BUF renderer and compositing mode fail on many virtual machines and older GPU
// drivers (a blank window); the shell turns both off unless the user chose otherwise.
constexpr const char* kWebkitSwitches[] = {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"};

bool switch_left_to_us(const char* name) { return std::getenv(name) == nullptr; }

}  // namespace

void apply_webkit_switches() {
  for (const char* name : kWebkitSwitches)
    if (switch_left_to_us(name)) setenv(name, "1", 0);
}

}  // namespace vemra::shell
