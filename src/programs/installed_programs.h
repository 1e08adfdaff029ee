// The installed-programs list this build answers.
#pragma once

#include <nlohmann/json.hpp>

namespace vemra::programs {

// Blocking: the maker's installed programs as a JSON array of {key, name, version, location,
// icon}. The Windows build asks PowerShell for the Uninstall keys; this one reads the desktop
// entries of the system's and the user's application folders.
nlohmann::json list_installed_apps();

}  // namespace vemra::programs
