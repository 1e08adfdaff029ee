// The page scripts every shell window receives before its page's own scripts.
#pragma once

#include <string>

namespace vemra::shell {

// The speech bridge, the launcher scope guard and the add-on installer bridge, in that order,
// as one text, with the platform's domain written in.
const std::string& page_scripts();

}  // namespace vemra::shell
