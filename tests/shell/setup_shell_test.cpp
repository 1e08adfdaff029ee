#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/memory/memory_app.h"
#include "src/shell/setup_shell.h"
#include "src/shell/shell_services.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

namespace fs = std::filesystem;
using platform::memory::MemoryApp;

// A stand-in `reg` first on PATH: prints what the test asks and records its arguments.
class StandInReg : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vemra-reg-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::ofstream script(dir_ / "reg");
    script << "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" << (dir_ / "calls").string() << "\"\n"
              "echo --- >> \"" << (dir_ / "calls").string() << "\"\n"
              "n=$(grep -c -- --- \"" << (dir_ / "calls").string() << "\")\n"
              "f=\"" << dir_.string() << "/out.$n\"\n"
              "[ -f \"$f\" ] && cat \"$f\"\n"
              "exit 1\n";
    script.close();
    fs::permissions(dir_ / "reg", fs::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // What the n-th run (from 1) prints on standard output.
  void answer(int run, const std::string& output) { std::ofstream(dir_ / ("out." + std::to_string(run))) << output; }
  std::vector<std::vector<std::string>> calls() {
    std::vector<std::vector<std::string>> runs(1);
    std::ifstream in(dir_ / "calls");
    for (std::string line; std::getline(in, line);) {
      if (line == "---")
        runs.emplace_back();
      else
        runs.back().push_back(line);
    }
    runs.pop_back();
    return runs;
  }

  fs::path dir_;
  std::string old_path_;
};

std::string reg_value(const std::string& value) {
  return "\r\nHKEY_CURRENT_USER\\Software\\vemra\\Vemra-sundrel\r\n    Installer Language    REG_SZ    " + value +
         "\r\n\r\n";
}

TEST_F(StandInReg, BootLanguageFromTheInstallerValue) {
  struct Case {
    std::string output;
    std::string language;
  };
  const Case cases[] = {{reg_value("1065"), "fa"}, {reg_value("1033"), "en"},  {reg_value("1025"), "ar"},
                        {reg_value("1031"), ""},   {reg_value("+1065"), "fa"}, {reg_value("41"), "fa"},
                        {"", ""},                  {reg_value("x1065"), ""},   {reg_value("-1065"), ""},
                        {reg_value("4294967296"), ""}};
  for (const auto& c : cases) {
    fs::remove(dir_ / "calls");
    answer(1, c.output);
    EXPECT_EQ(boot_language(context::make_app_config(), default_shell_services().capture_output), c.language)
        << c.output;
  }
  auto runs = calls();
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0], (std::vector<std::string>{"query", "HKCU\\Software\\vemra\\Vemra-sundrel", "/v",
                                               "Installer Language"}));
}

TEST_F(StandInReg, TriesTheNextPublisherOnlyWithoutAUsableValue) {
  auto config = context::make_app_config();
  config.bundle_publisher = "Vemra Co";
  answer(1, "");
  answer(2, reg_value("1065"));
  EXPECT_EQ(boot_language(config, default_shell_services().capture_output), "fa");
  auto runs = calls();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0][1], "HKCU\\Software\\Vemra Co\\Vemra-sundrel");
  EXPECT_EQ(runs[1][1], "HKCU\\Software\\vemra\\Vemra-sundrel");

  fs::remove(dir_ / "calls");
  answer(1, reg_value("1031"));  // a value in another language: no further candidate
  EXPECT_EQ(boot_language(config, default_shell_services().capture_output), "");
  EXPECT_EQ(calls().size(), 1u);
}

TEST(BootLanguage, NoRegProgramGivesNoLanguage) {
  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(boot_language(context::make_app_config(), default_shell_services().capture_output), "");
  setenv("PATH", saved.c_str(), 1);
}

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
  setenv("LANG", "en_US.UTF-8", 1);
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
