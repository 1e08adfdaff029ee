#include "src/downloads/installer_launch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vemra::downloads {
namespace {

TEST(UpdateLaunch, ChosenByTheLoweredFileName) {
  struct Case {
    std::string path;
    std::vector<std::string> argv;
    bool no_console;
    bool execute_bit;
  };
  const std::vector<Case> cases = {
      {"/t/Setup.MSI", {"cmd", "/C", "start", "", "/t/Setup.MSI", "/S", "/UPDATE", "/R"}, true, false},
      {"/t/a.EXE", {"cmd", "/C", "start", "", "/t/a.EXE", "/S", "/UPDATE", "/R"}, true, false},
      {"/t/Tool.APPIMAGE", {"/t/Tool.APPIMAGE"}, false, true},
      {"/t/tool.deb", {"xdg-open", "/t/tool.deb"}, false, false},
      {"/t.exe/", {"xdg-open", "/t.exe/"}, false, false},  // no file name
  };
  for (const Case& c : cases) {
    InstallerLaunch launch = update_launch(c.path);
    EXPECT_EQ(launch.argv, c.argv) << c.path;
    EXPECT_EQ(launch.no_console, c.no_console) << c.path;
    EXPECT_EQ(launch.needs_execute_bit, c.execute_bit) << c.path;
  }
}

TEST(SibrelLaunch, MsiByTheWholeLoweredPath) {
  EXPECT_EQ(sibrel_launch("/t/Tool.MSI").argv,
            (std::vector<std::string>{"cmd", "/C", "start", "", "/wait", "msiexec", "/i", "/t/Tool.MSI", "/qn"}));
  EXPECT_EQ(sibrel_launch("/t/tool.exe").argv,
            (std::vector<std::string>{"cmd", "/C", "start", "", "/wait", "/t/tool.exe", "/S"}));
  EXPECT_TRUE(sibrel_launch("/t/tool.exe").no_console);
  // `start` runs an AppImage as the program itself, so it needs its execute bit.
  EXPECT_TRUE(sibrel_launch("/t/Tool.AppImage").needs_execute_bit);
  EXPECT_FALSE(sibrel_launch("/t/tool.exe").needs_execute_bit);
  EXPECT_FALSE(sibrel_launch("/t.appimage/tool.msi").needs_execute_bit);
}

TEST(QuoteWindowsArgument, Cases) {
  struct Case {
    std::string argument;
    std::string quoted;
  };
  for (const Case& c : std::vector<Case>{
           {"", R"("")"},
           {"/S", "/S"},
           {"a b", R"("a b")"},
           {"a\tb", "\"a\tb\""},
           {R"(a"b)", R"("a\"b")"},
           {R"(")", R"("\"")"},
           {R"(C:\path\)", R"(C:\path\)"},
           {R"(\\server\share)", R"(\\server\share)"},
           {R"(C:\Program Files\Vemra\)", R"("C:\Program Files\Vemra\\")"},
           {R"(a\"b)", R"("a\\\"b")"},
           {R"(a\\"b c)", R"("a\\\\\"b c")"},
           {R"(C:\My Setup (2).exe)", R"("C:\My Setup (2).exe")"},
       }) {
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
  }
  EXPECT_EQ(windows_command_line({"cmd", "/C", "start", "", R"(C:\Users\me\My Setup.exe)", "/S"}),
            R"(cmd /C start "" "C:\Users\me\My Setup.exe" /S)");
}

// How the MSVC runtime splits a command line into arguments (CommandLineToArgvW): 2n
// backslashes before a quote give n and the quote opens or closes; 2n+1 give n and a literal
// quote; other backslashes are literal; blanks outside quotes separate.
std::vector<std::string> split_like_msvc(const std::string& line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg.push_back('"');
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg.push_back('"');
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg.push_back(line[i++]);
      }
    }
    args.push_back(arg);
  }
}

TEST(WindowsCommandLine, ReadsBackAsTheSameArguments) {
  std::mt19937 random(7);
  const std::string alphabet = "ab \t\\\"";
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> argv = {"program"};
    int count = static_cast<int>(random() % 4) + 1;
    for (int k = 0; k < count; ++k) {
      std::string arg(random() % 7, ' ');
      for (char& c : arg) c = alphabet[random() % alphabet.size()];
      argv.push_back(arg);
    }
    EXPECT_EQ(split_like_msvc(windows_command_line(argv)), argv) << windows_command_line(argv);
  }
}

}  // namespace
}  // namespace vemra::downloads
