/*
 * Picks the main window's first page by holding argument 1 against the panel's host, with the
 * panel as the fallback.
 */
#include "src/shell/start_address.h"

#include "address/address_reader.h"
#include "src/commands/panel_host.h"

namespace vemra::shell {

std::string choose_start_address(const std::vector<std::string>& args, std::string_view panel_url) {
  std::string panel(panel_url);
  if (args.size() < 2) return panel;
  auto candidate = address::parse_url(args[1]);
  auto own = address::parse_url(panel_url);
  // A panel address that does not parse ends here too, as there is then no host to compare with.
  if (!candidate || !own) return panel;
  return commands::is_on_panel_host(*candidate, *own) ? args[1] : panel;
}

}  // namespace vemra::shell
