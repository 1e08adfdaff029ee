// The page scripts every shell window receives before its page's own scripts.
#pragma once

#include <string>

namespace vemra::shell {

// The speech bridge, the launcher scope guard and the add-on installer bridge, in that order,
// as one text. Empty until those scripts are part of the build.
const std::string& page_scripts();

}  // namespace vemra::shell
