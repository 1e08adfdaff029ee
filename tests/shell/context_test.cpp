#include <gtest/gtest.h>

#include "context/app_context.h"
#include "vemra/build_config.h"

namespace vemra::context {
namespace {

TEST(AssetTable, StoresTheStartPageCompressed) {
  AssetTable assets = embedded_assets();
  EXPECT_EQ(assets.size(), 1u);
  EXPECT_FALSE(brotli_decompress("not a brotli stream").has_value());
}

TEST(AppContext, CarriesTheShellIdentity) {
  AppContext context = build_app_context(embedded_assets());
  EXPECT_EQ(context.config.product_name, "Vemra-sundrel");
  EXPECT_EQ(context.config.app_version, "1.0.0");
  EXPECT_EQ(context.config.identifier, build::APP_IDENTIFIER);
  EXPECT_TRUE(context.config.global_page_api);
  EXPECT_FALSE(context.config.bundle_publisher.has_value());
  EXPECT_TRUE(context.config.declared_windows.empty());
  EXPECT_FALSE(context.config.content_security_policy.has_value());
  EXPECT_EQ(context.config.bundle_icons,
            (std::vector<std::string>{"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"}));
  EXPECT_EQ(context.package.package_name, "Vemra-sundrel");
  EXPECT_EQ(context.package.package_version, (SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_EQ(context.package.authors, "Vemra");
  EXPECT_EQ(context.package.description, "Vemra desktop standalone \u2014 sundrel");
  EXPECT_EQ(context.package.description.size(), 36u);
  EXPECT_EQ(context.package.code_name, "vemra_sundrel");
  EXPECT_EQ(context.default_window_icon.width, 16);
  EXPECT_EQ(context.default_window_icon.height, 16);
  EXPECT_EQ(context.default_window_icon.rgba.size(), 1024u);
}

TEST(AppIdentifier, HasFourLowerCaseSegmentsWithVemraSecond) {
  std::string id = build::APP_IDENTIFIER;
  std::vector<std::string> segments;
  std::stringstream in(id);
  for (std::string part; std::getline(in, part, '.');) segments.push_back(part);
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[1], "vemra");
  EXPECT_EQ(segments[2], "desktop");
  EXPECT_EQ(segments[3], "sundrel");
  for (char c : id) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(std::string(build::SIGNIN_VAULT_SERVICE).size(), 23u);
}

TEST(SemanticVersion, ParsesOnlySemanticVersions) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"1.0.0", true},      {"0.0.0", true},        {"10.20.30", true},
                        {"1.0.0-alpha", true}, {"1.0.0-alpha.1", true}, {"1.0.0+build.5", true},
                        {"1.0.0-rc.1+b", true}, {"1.0", false},          {"1", false},
                        {"", false},           {"1.0.0.0", false},     {"01.0.0", false},
                        {"1.0.0-", false},     {"1.0.0+", false},      {"1.0.0-01", false},
                        {"1.0.0-a..b", false}, {"v1.0.0", false},      {"1.0.x", false},
                        {" 1.0.0", false},     {"1.0.0-a_b", false},   {"99999999999999999999.0.0", false}};
  for (const auto& c : cases) EXPECT_EQ(parse_semantic_version(c.text).has_value(), c.ok) << c.text;
  auto version = parse_semantic_version("1.2.3-rc.1+exp.sha");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->to_string(), "1.2.3-rc.1+exp.sha");
  EXPECT_THROW(make_package_identity("1.0"), std::runtime_error);
}

}  // namespace
}  // namespace vemra::context
