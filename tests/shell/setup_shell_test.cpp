#include <gtest/gtest.h>

#include "platform/memory/memory_app.h"
#include "src/shell/setup_shell.h"
#include "tests/shell/reg_output.h"
#include "tests/support/scoped_env.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

using platform::memory::MemoryApp;

ShellServices fixed_language(std::optional<std::string> output) {
  return ShellServices{.capture_output = [output](const std::vector<std::string>&) { return output; }};
}

TEST(SetupShell, OpensTheMainWindowAtTheStartAddress) {
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  const std::string start = build::PANEL_URL;
  ASSERT_TRUE(setup_shell(app, "Sundrel", start, fixed_language(reg_value("1065"))));
  auto main = app.memory_window("main");
  ASSERT_TRUE(main);
  auto seen = main->snapshot();
  EXPECT_EQ(seen.options.url, start);
  EXPECT_TRUE(seen.options.local_page.empty());
  EXPECT_EQ(seen.options.title, "Sundrel");
  EXPECT_EQ(seen.options.inner_size, (platform::Size{1280, 800}));
  EXPECT_EQ(seen.options.min_inner_size, (platform::Size{480, 360}));
  EXPECT_TRUE(seen.options.maximized);
  EXPECT_TRUE(seen.options.visible);
  EXPECT_TRUE(seen.options.init_script_main_frame_only);
  EXPECT_TRUE(seen.options.init_script.starts_with("window.__VM_PANEL_URL=\"" + start +
                                                   "\";\nwindow.__VM_BOOT_LANG=\"fa\";\n"));
}

TEST(SetupShell, InitScriptCarriesTheStartAddressEscaped) {
  EXPECT_TRUE(main_init_script("https://h/a\"b", "").starts_with(
      "window.__VM_PANEL_URL=\"https://h/a\\\"b\";\nwindow.__VM_BOOT_LANG=\"\";\n"));
}

TEST(SetupShell, StartAddressThatIsNoWebAddressOpensTheLocalPage) {
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  for (const std::string start : {"", "htt", "file:///x"}) {
    MemoryApp fresh(context::build_app_context(context::embedded_assets()));
    ASSERT_TRUE(setup_shell(fresh, "Sundrel", start, fixed_language(std::nullopt)));
    auto seen = fresh.memory_window("main")->snapshot();
    EXPECT_EQ(seen.options.local_page, "index.html") << start;
    EXPECT_TRUE(seen.options.url.empty());
    // No offline page for a local start page.
    EXPECT_FALSE(fresh.memory_window("main")->report_load_failure({"vemrashell://localhost/index.html", 13}));
  }
}

TEST(SetupShell, FailsOnAnUnparsableStartAddressOrBuild) {
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  auto bad = setup_shell(app, "Sundrel", "http://exa mple/", fixed_language(std::nullopt));
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("invalid start address"));
  EXPECT_FALSE(app.memory_window("main"));

  app.fail_builds("no display");
  auto failed = setup_shell(app, "Sundrel", build::PANEL_URL, fixed_language(std::nullopt));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no display");
}

TEST(SetupShell, OfflinePageRetriesTheStartAddress) {
  const test_support::ScopedEnv english("LANG", "en_US.UTF-8");
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  const std::string start = build::PANEL_URL;
  ASSERT_TRUE(setup_shell(app, "Sundrel", start, fixed_language(std::nullopt)));
  auto main = app.memory_window("main");

  EXPECT_FALSE(main->report_load_failure({start, 14}));  // cancelled by a newer navigation
  EXPECT_TRUE(main->snapshot().alternate_html.empty());

  EXPECT_TRUE(main->report_load_failure({"https://elsewhere.example/page", 13}));
  auto seen = main->snapshot();
  EXPECT_EQ(seen.alternate_url, "https://elsewhere.example/page");
  EXPECT_NE(seen.alternate_html.find("<title>Sundrel</title>"), std::string::npos);
  EXPECT_NE(seen.alternate_html.find("error 13"), std::string::npos);
  EXPECT_NE(seen.alternate_html.find("var U=\"" + start + "\";"), std::string::npos);
}

}  // namespace
}  // namespace vemra::shell
