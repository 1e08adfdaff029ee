#include "context/app_context.h"

#include <stdexcept>

#include "desktop-icons/default_window_icon.h"
#include "vemra/build_config.h"

extern const unsigned char vemra_page_api_js[];
extern const std::size_t vemra_page_api_js_size;

namespace vemra::context {

AppConfig make_app_config() {
  AppConfig config;
  config.product_name = "Vemra-sundrel";
  config.app_version = "1.0.0";
  config.identifier = build::APP_IDENTIFIER;
  config.frontend_dist = "../dist-stub";
  config.global_page_api = true;
  config.bundle_icons = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"};
  return config;
}

PackageIdentity make_package_identity(std::string_view version_text) {
  auto version = parse_semantic_version(version_text);
  if (!version) throw std::runtime_error("package version is not a semantic version: " + std::string(version_text));
  PackageIdentity identity;
  identity.package_name = "Vemra-sundrel";
  identity.package_version = *version;
  identity.authors = "Vemra";
  identity.description = "Vemra desktop standalone \u2014 sundrel";
  identity.code_name = "vemra_sundrel";
  return identity;
}

AppContext build_app_context(AssetTable assets) {
  AppContext context;
  context.config = make_app_config();
  context.package = make_package_identity();
  context.assets = std::move(assets);
  icons::Rgba16 icon = icons::default_window_icon();
  context.default_window_icon = WindowIcon{icon.width, icon.height, {icon.rgba, icon.rgba + icon.size}};
  // The page API exists because every page gets it as a global object.
  if (context.config.global_page_api)
    context.page_api_scripts.emplace_back(reinterpret_cast<const char*>(vemra_page_api_js), vemra_page_api_js_size);
  context.manifests = build_manifest_table();
  context.capability = build_capability_table(context.manifests);
  return context;
}

}  // namespace vemra::context
