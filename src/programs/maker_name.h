// The maker's name, which marks the programs the add-on store may list and launch.
#pragma once

#include <string_view>

namespace vemra::programs {

// True when the text, lower-cased, holds "vemra" or "ومرا" anywhere.
bool names_the_maker(std::string_view text);

}  // namespace vemra::programs
