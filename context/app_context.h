// The compiled-in application context: one immutable record built once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "context/app_config.h"
#include "context/asset_table.h"
#include "context/capability.h"
#include "context/manifests.h"
#include "context/package_identity.h"

namespace vemra::context {

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, not premultiplied
};

struct AppContext {
  AppConfig config;
  AssetTable assets;
  WindowIcon default_window_icon;
  PackageIdentity package;
  std::vector<std::string> page_api_scripts;
  ManifestTable manifests;
  CapabilityTable capability;
};

// The shell's own configuration values; throws when the version text does not parse.
AppConfig make_app_config();
PackageIdentity make_package_identity(std::string_view version_text = "1.0.0");

// Builds the whole context; throws std::runtime_error on a failure (a version that does not
// parse, a permission pattern that does not compile).
AppContext build_app_context(AssetTable assets);

}  // namespace vemra::context
