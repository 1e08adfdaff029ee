// Windows runs cmd's `start` and explorer.exe itself: nothing is handed to an opener that
// returns before it has read the file.
#include "platform/windows_start.h"

namespace vemra::platform {

bool hands_to_desktop_opener(const std::vector<std::string>& /*argv*/) { return false; }

}  // namespace vemra::platform
