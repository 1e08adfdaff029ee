#include "src/shell/webkit_switches.h"

#include <cstdlib>

namespace vemra::shell {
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
