// The user's base folders by the names pages ask for ("home", "app_data", "download", ...), in
// each platform's own places.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vemra::platform {

// The folder, or nothing for an unknown name or one this system does not have. The "app_*"
// folders are the base folder joined with the application identifier.
std::optional<std::filesystem::path> user_base_folder(std::string_view name, const std::string& identifier);

}  // namespace vemra::platform
