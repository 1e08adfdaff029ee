// The boot language against a stand-in `reg` first on PATH.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "src/shell/boot_language.h"
#include "src/shell/shell_services.h"
#include "tests/shell/reg_output.h"

namespace vemra::shell {
namespace {

namespace fs = std::filesystem;

// A stand-in `reg` first on PATH: prints what the test asks and records its arguments.
class StandInReg : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("vemra-reg-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::ofstream script(dir_ / "reg");
    // Each run appends its arguments, one a line, then "---". The number of those marks is the
    // run's number, which picks the file out.N to print; without that file it prints nothing. An
    // argument containing "---" would upset the count. The exit code is 1 even with output, so the
    // tests show that the language is taken from what was printed.
    script << "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" << (dir_ / "calls").string() << "\"\n"
              "echo --- >> \"" << (dir_ / "calls").string() << "\"\n"
              "n=$(grep -c -- --- \"" << (dir_ / "calls").string() << "\")\n"
              "f=\"" << dir_.string() << "/out.$n\"\n"
              "[ -f \"$f\" ] && cat \"$f\"\n"
              "exit 1\n";
    // Closed before use: the text must be on disk, and Linux refuses to execute a file still open
    // for writing.
    script.close();
    fs::permissions(dir_ / "reg", fs::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH stays behind the new directory because the script itself needs grep and cat.
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // What the n-th run (from 1) prints on standard output.
  void answer(int run, const std::string& output) { std::ofstream(dir_ / ("out." + std::to_string(run))) << output; }
  // Starts with one empty run and opens another at each "---", so the last is always an empty
  // extra and is dropped. Without a calls file the list is empty.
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

TEST_F(StandInReg, BootLanguageFromTheInstallerValue) {
  struct Case {
    std::string output;
    std::string language;
  };
  // A Windows language id holds the primary language in its low ten bits: 1065 is 0x429, and 0x29
  // is 41, so both give "fa". 4294967296 is 2^32, one more than 32 bits hold; it must be refused,
  // not wrapped to 0.
  const Case cases[] = {{reg_value("1065"), "fa"}, {reg_value("1033"), "en"},  {reg_value("1025"), "ar"},
                        {reg_value("1031"), ""},   {reg_value("+1065"), "fa"}, {reg_value("41"), "fa"},
                        {"", ""},                  {reg_value("x1065"), ""},   {reg_value("-1065"), ""},
                        {reg_value("4294967296"), ""}};
  for (const auto& c : cases) {
    // Starts the script's count over, so that every case is run 1 and gets the answer written for
    // it.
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
  // The bundle's publisher is the first candidate and "vemra" the second. The first run prints
  // nothing, which sends the search on.
  auto config = context::make_app_config();
  config.bundle_publisher = "Vemra Co";
  answer(1, "");
  answer(2, reg_value("1065"));
  EXPECT_EQ(boot_language(config, default_shell_services().capture_output), "fa");
  auto runs = calls();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0][1], "HKCU\\Software\\Vemra Co\\Vemra-sundrel");
  EXPECT_EQ(runs[1][1], "HKCU\\Software\\vemra\\Vemra-sundrel");

  // The count starts again but out.2 still holds 1065: if a second candidate were asked, the
  // result would be "fa".
  fs::remove(dir_ / "calls");
  answer(1, reg_value("1031"));  // a value in another language: no further candidate
  EXPECT_EQ(boot_language(config, default_shell_services().capture_output), "");
  EXPECT_EQ(calls().size(), 1u);
}

// With no program to start, the result is the same empty text as for an unusable value. PATH is
// put back by hand, as this test has no fixture.
TEST(BootLanguage, NoRegProgramGivesNoLanguage) {
  const char* old = std::getenv("PATH");
  std::string saved = old ? old : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(boot_language(context::make_app_config(), default_shell_services().capture_output), "");
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace vemra::shell
