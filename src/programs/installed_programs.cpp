#include "src/programs/installed_programs.h"

#include "src/programs/desktop_entries.h"
#include "src/programs/installed_query.h"

namespace vemra::programs {

nlohmann::json list_installed_apps() {
#ifdef _WIN32
  return query_installed_with_powershell();
#else
  return list_desktop_entry_apps(desktop_entry_roots());
#endif
}

}  // namespace vemra::programs
