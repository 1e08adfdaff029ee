// The shell platform's core facilities: their commands and the default set of each.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "context/manifests.h"

namespace vemra::context {

// The umbrella manifest, whose default set names the facilities' default sets.
inline constexpr std::string_view kCoreManifestName = "core";

struct CoreFacility {
  std::string_view name;                           // "window"
  std::span<const std::string_view> commands;      // every command of the facility, sorted
  std::span<const std::string_view> default_set;   // the commands its default set allows
};

// The nine facilities in the order of the umbrella default set: path, event, window, webview,
// app, image, resources, menu, tray.
std::span<const CoreFacility> core_facilities();

// "core:" + facility, the facility's manifest name.
std::string core_manifest_name(std::string_view facility);

// The key in which the page script sends a facility command: "core:window|title".
std::string core_command_key(std::string_view facility, std::string_view command);

// Adds "core" and the nine "core:<facility>" manifests.
void add_core_catalogue(ManifestTable& table);

}  // namespace vemra::context
