// The compiled-in configuration of the shell: identity, hosting switches, packaging.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vemra::context {

struct WindowDescription {
  std::string label;
};

// Settings that serve packaging only; carried at the platform's defaults.
struct PackagingDefaults {
  std::string rpm_release = "1";
  std::string macos_minimum_version = "10.13";
  std::string ios_minimum_version = "14.0";
  int android_min_sdk = 24;
  int dmg_window_width = 660;
  int dmg_window_height = 400;
  int dmg_app_x = 180, dmg_app_y = 170;
  int dmg_applications_x = 480, dmg_applications_y = 170;
};

struct AppConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> app_version;
  std::string identifier;
  std::string frontend_dist;
  std::vector<WindowDescription> declared_windows;
  bool global_page_api = false;
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  std::map<std::string, std::string> facility_settings;
  std::vector<std::string> bundle_icons;
  std::optional<std::string> bundle_publisher;
  PackagingDefaults packaging;
};

}  // namespace vemra::context
