// Linux lists the maker's programs from the desktop entries.
#include "src/programs/installed_programs.h"

#include "src/programs/desktop_entries.h"

namespace vemra::programs {

nlohmann::json list_installed_apps() { return list_desktop_entry_apps(desktop_entry_roots()); }

}  // namespace vemra::programs
