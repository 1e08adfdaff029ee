/*
 * Decides whether an address or a window belongs to the built-in panel; every check ends in one
 * comparison of scheme and host.
 */
#include "src/commands/panel_host.h"

#include "vemra/build_config.h"

namespace vemra::commands {

const std::optional<address::ParsedUrl>& panel_address() {
  // Initialised once, so a failed parse is kept too and later checks stay false.
  static const std::optional<address::ParsedUrl> panel = address::parse_url(build::PANEL_URL);
  return panel;
}

bool is_on_panel_host(const address::ParsedUrl& page, const address::ParsedUrl& panel) {
  // An https address always has a host, so equal hosts are both present.
  return page.scheme == "https" && page.host && page.host == panel.host;
}

bool is_on_panel_host(const address::ParsedUrl& page) {
  return panel_address() && is_on_panel_host(page, *panel_address());
}

bool is_own_page(platform::Window& window) {
  auto current_text = window.current_url();
  // A window whose address cannot be had does not count as own.
  if (!current_text) return false;
  auto current = address::parse_url(current_text.value());
  return current && is_on_panel_host(*current) && window.label() == "main";
}

}  // namespace vemra::commands
