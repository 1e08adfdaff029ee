// Start-up rules: the start address, the window title and the web engine's switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::shell {

// Argument 1 when it is an https address on the panel's host, exactly as typed; else the
// panel address. `args` holds the program's path first.
std::string choose_start_address(const std::vector<std::string>& args, std::string_view panel_url);

// "سوندرل" for a Persian interface language, else "Sundrel".
std::string window_title_for(std::uint16_t language_id);
std::string window_title();

// Sets the two WebKitGTK switches to "1" where they are not set at all.
void apply_webkit_switches();

}  // namespace vemra::shell
