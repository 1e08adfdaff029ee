// The installed-programs query of the Windows build: PowerShell reads the Uninstall keys and
// prints the maker's programs as JSON, which is read back here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vemra::programs {

// The one-line PowerShell script: the three Uninstall roots in order, the subkeys whose
// "Publisher PSChildName" -match 'ومرا|vemra', five text fields each, always a compact array.
extern const char* const kInstalledQueryScript;

// "powershell" "-NoProfile" "-NonInteractive" "-ExecutionPolicy" "Bypass" "-Command" <script>.
std::vector<std::string> installed_query_argv();

// Gives `app` back with `location` filled from `icon` when it has no non-empty `location`:
// the icon text without its surrounding double quotes and anything from its first comma, then
// that path's parent folder ('\' and '/' both separate). No parent (an empty text, a drive
// root): left as it was.
nlohmann::json fill_app_location(nlohmann::json app);

// The query's standard output read as the list: U+FFFD for invalid UTF-8, every leading
// byte-order mark and the white space at both ends removed; an array has each element passed
// through fill_app_location, a single object becomes a one-element array, anything else
// (the empty text and bad JSON included) the empty array.
nlohmann::json read_installed_output(std::string_view output);

// Runs the query (stdin closed, both outputs collected, no console) and reads its output; a
// PowerShell that cannot be started gives the empty array. The exit status is not looked at.
nlohmann::json query_installed_with_powershell();

}  // namespace vemra::programs
