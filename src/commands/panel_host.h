// The panel's host: the one rule behind every own-address check (the own page, the windows'
// addresses, the start address), against the built-in panel address read once.
#pragma once

#include <optional>

#include "address/address_reader.h"
#include "platform/window.h"

namespace vemra::commands {

// The built-in panel address, read at the first use; none when it does not read.
const std::optional<address::ParsedUrl>& panel_address();

// An https address on the host of `panel` (port, path and query are free).
bool is_on_panel_host(const address::ParsedUrl& page, const address::ParsedUrl& panel);
// The same against the built-in panel address; false when that does not read.
bool is_on_panel_host(const address::ParsedUrl& page);

// The own-page check: the main window showing an https page on the panel's host.
bool is_own_page(platform::Window& window);

}  // namespace vemra::commands
