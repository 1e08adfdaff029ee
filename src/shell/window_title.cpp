/*
 * Chooses the main window's title from the language id the platform reports.
 */
#include "src/shell/window_title.h"

#include "platform/os.h"

namespace vemra::shell {

std::string window_title_for(std::uint16_t language_id) {
  constexpr std::uint16_t kPersian = 0x29;
  // The low ten bits are the primary language and the rest the region: 0x0429 & 0x3FF is 0x29, so
  // regional variants match too.
  return (language_id & 0x3FF) == kPersian ? "سوندرل" : "Sundrel";
}

std::string window_title() { return window_title_for(platform::user_default_ui_language()); }

}  // namespace vemra::shell
