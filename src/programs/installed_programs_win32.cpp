// Windows lists the maker's programs from the Uninstall keys, through PowerShell.
#include "src/programs/installed_programs.h"

#include "src/programs/installed_query.h"

namespace vemra::programs {

nlohmann::json list_installed_apps() { return query_installed_with_powershell(); }

}  // namespace vemra::programs
