// The web engine's switches the shell sets before GTK starts.
#pragma once

namespace vemra::shell {

// Sets the two WebKitGTK switches to "1" where they are not set at all.
void apply_webkit_switches();

}  // namespace vemra::shell
