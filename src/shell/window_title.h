// The main window's title, by the user's interface language.
#pragma once

#include <cstdint>
#include <string>

namespace vemra::shell {

// "سوندرل" for a Persian interface language, else "Sundrel".
std::string window_title_for(std::uint16_t language_id);
std::string window_title();

}  // namespace vemra::shell
