// The installed-programs list of the Linux build: the maker's programs as the desktop knows
// them, from the desktop entries of the system's and the user's application folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vemra::programs {

// Each $XDG_DATA_DIRS folder (default /usr/local/share:/usr/share) in order, then
// $XDG_DATA_HOME (default $HOME/.local/share), each followed by "applications". Relative
// folders are ignored, as the base-directory rules ask.
std::vector<std::filesystem::path> desktop_entry_roots();

// The maker's programs among the desktop entries below `roots`: root by root, within a root by
// desktop-file id ("sub/x.desktop" is "sub-x.desktop"). An entry is kept when its Name or its id
// names the maker in any letter case; hidden entries and those not of type Application are
// skipped. Each is {key: id, name: Name, version: X-AppImage-Version, location: Path, or the
// folder of Exec's program when that is an absolute path, icon: Icon}, all texts ("" when missing).
nlohmann::json list_desktop_entry_apps(const std::vector<std::filesystem::path>& roots);

// One entry's text with its desktop-file id: the object above, or nothing when the entry is
// not one of the maker's programs (or no desktop entry at all).
std::optional<nlohmann::json> read_desktop_entry(std::string_view text, const std::string& id);

}  // namespace vemra::programs
