// Windows command lines as rules: what the C runtime reads back, and what cmd.exe reads first.
#include "platform/windows_command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vemra::platform {
namespace {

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
           {"a&b", "a&b"},  // the runtime reads no operators
       }) {
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
  }
}

TEST(WindowsCommandLine, OnlyALineForCmdIsQuotedForCmd) {
  struct Case {
    std::vector<std::string> argv;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {{"cmd", "/C", "start", "", R"(C:\Users\me\My Setup.exe)", "/S"},
            R"(cmd /C start "" "C:\Users\me\My Setup.exe" /S)"},
           {{"cmd", "/C", "start", "", "/wait", R"(C:\Users\Tom&Jerry^x\t.exe)", "/S"},
            R"(cmd /C start "" /wait "C:\Users\Tom&Jerry^x\t.exe" /S)"},
           {{"CMD.EXE", "/C", R"(C:\a(b)\t.exe)", "x,y;z=w", "a|b<c>d"},
            R"(CMD.EXE /C "C:\a(b)\t.exe" "x,y;z=w" "a|b<c>d")"},
           {{R"(C:\Windows\System32\cmd.exe)", "/C", "a&b"}, R"(C:\Windows\System32\cmd.exe /C "a&b")"},
           // No %NAME% is left for cmd to expand, and the pieces read back as one argument.
           {{"cmd", "/C", R"(C:\p%OS%q\t.exe)"}, R"(cmd /C "C:\p"%"OS"%"q\t.exe")"},
           {{"cmd", "/C", "50%", "%", R"(C:\a\%b)"}, R"(cmd /C "50"%"" ""%"" "C:\a\\"%"b")"},
           // An argument's own quote ends cmd's quoting: what follows it is escaped.
           {{"cmd", "/C", R"(a"&evil)", "next&x"}, R"(cmd /C "a\"^&evil" "next^&x")"},
           // Other programs get the runtime's quoting alone.
           {{"msiexec", "/i", R"(C:\Tom&Jerry\%OS%.msi)"}, R"(msiexec /i C:\Tom&Jerry\%OS%.msi)"},
           {{"cmd.exe.bak", "a&b"}, "cmd.exe.bak a&b"},
           {{}, ""},
       }) {
    EXPECT_EQ(windows_command_line(c.argv), c.line);
  }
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

// What cmd.exe hands on of a line: quotes toggle its quoting, outside them ^ escapes the next
// character and an unescaped operator is a fault; a % followed by a name character could begin
// a variable. Answers the line without its escapes, or "cmd reads: ..." at the first fault.
std::string as_cmd_hands_it_on(const std::string& line) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '%' && i + 1 < line.size() && line[i + 1] != '"') return "cmd reads: %" + line.substr(i + 1);
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '^') {
      if (++i == line.size()) return "cmd reads: a lone ^";
      out.push_back(line[i]);
      continue;
    }
    if (!quoted && std::string_view("&|<>()").find(c) != std::string_view::npos) {
      return "cmd reads: " + line.substr(i);
    }
    out.push_back(c);
  }
  return out;
}

TEST(WindowsCommandLine, ReadsBackAsTheSameArguments) {
  std::mt19937 random(7);
  for (const std::string program : {"program", "cmd"}) {
    const std::string alphabet = program == "cmd" ? "a \t\\\"&|<>^(),;=%" : "ab \t\\\"";
    for (int round = 0; round < 3000; ++round) {
      std::vector<std::string> argv = {program};
      int count = static_cast<int>(random() % 4) + 1;
      for (int k = 0; k < count; ++k) {
        std::string arg(random() % 7, ' ');
        for (char& c : arg) c = alphabet[random() % alphabet.size()];
        argv.push_back(arg);
      }
      const std::string line = windows_command_line(argv);
      const std::string handed_on = program == "cmd" ? as_cmd_hands_it_on(line) : line;
      EXPECT_EQ(split_like_msvc(handed_on), argv) << line;
    }
  }
}

}  // namespace
}  // namespace vemra::platform
