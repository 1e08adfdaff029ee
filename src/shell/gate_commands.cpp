#include "src/shell/gate_commands.h"

#include "address/address_reader.h"
#include "vemra/build_config.h"

namespace vemra::shell {

bool is_own_page(platform::Window& window) {
  auto panel = address::parse_url(build::PANEL_URL);
  if (!panel) return false;
  auto current_text = window.current_url();
  if (!current_text) return false;
  auto current = address::parse_url(current_text.value());
  if (!current || current->scheme != "https") return false;
  if (current->host != panel->host) return false;  // both present and equal, or both absent
  return window.label() == "main";
}

platform::Result<nlohmann::json> vemra_gate_open(platform::Window& window) {
  if (!is_own_page(window)) return platform::CommandError{"gate: not the application's own page"};
  auto shown = window.show();
  if (!shown) return shown.failure();
  return nlohmann::json(nullptr);
}

platform::Result<nlohmann::json> vemra_gate_show(platform::Window& window) { return vemra_gate_open(window); }

platform::Result<nlohmann::json> vemra_app_ready(platform::Window& window) {
  if (!is_own_page(window)) return platform::CommandError{"ready: not the application's own page"};
  return nlohmann::json(nullptr);
}

}  // namespace vemra::shell
