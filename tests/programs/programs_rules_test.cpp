// The pure rules: location from the icon, the query output, the password, quoting, info lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/programs/installed_query.h"
#include "src/programs/maker_name.h"
#include "src/programs/remote_desktop.h"
#include "vemra/build_config.h"

namespace vemra::programs {
namespace {

using nlohmann::json;

TEST(FillAppLocation, Cases) {
  struct Case {
    json app;
    json expected;
  };
  const std::vector<Case> cases = {
      {{{"location", ""}, {"icon", "\"C:\\Program Files\\Vemra Tool\\tool.exe\",0"}},
       {{"location", "C:\\Program Files\\Vemra Tool"}, {"icon", "\"C:\\Program Files\\Vemra Tool\\tool.exe\",0"}}},
      // A location already there is kept.
      {{{"location", "D:\\Vemra"}, {"icon", "C:\\x\\y.exe"}}, {{"location", "D:\\Vemra"}, {"icon", "C:\\x\\y.exe"}}},
      // A bare file name has the empty parent; an empty icon none.
      {{{"location", ""}, {"icon", "tool.exe"}}, {{"location", ""}, {"icon", "tool.exe"}}},
      {{{"location", ""}, {"icon", ""}}, {{"location", ""}, {"icon", ""}}},
      // A drive root has no parent; a file in it has the root.
      {{{"location", ""}, {"icon", "C:\\"}}, {{"location", ""}, {"icon", "C:\\"}}},
      {{{"location", ""}, {"icon", "C:\\tool.exe,3"}}, {{"location", "C:\\"}, {"icon", "C:\\tool.exe,3"}}},
      // Slashes separate too; an absent location is added.
      {{{"icon", "C:/Vemra/a/tool.exe"}}, {{"location", "C:/Vemra/a"}, {"icon", "C:/Vemra/a/tool.exe"}}},
      {{{"icon", "\"\"\"C:\\V\\t.exe\"\""}}, {{"location", "C:\\V"}, {"icon", "\"\"\"C:\\V\\t.exe\"\""}}},
      // A location that is no text is filled like an empty one; an icon that is no text is left.
      {{{"location", nullptr}, {"icon", "C:\\V\\t.exe"}}, {{"location", "C:\\V"}, {"icon", "C:\\V\\t.exe"}}},
      {{{"location", ""}, {"icon", 5}}, {{"location", ""}, {"icon", 5}}},
      {{{"key", "k"}}, {{"key", "k"}}},
      {json("not an object"), json("not an object")},
  };
  for (const Case& c : cases) EXPECT_EQ(fill_app_location(c.app), c.expected) << c.app.dump();
}

TEST(ReadInstalledOutput, Cases) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string one = R"({"key":"{A}","name":"Vemra Tool","version":"1","location":"","icon":"C:\\V\\t.exe"})";
  const json filled = json::parse(R"({"key":"{A}","name":"Vemra Tool","version":"1","location":"C:\\V","icon":"C:\\V\\t.exe"})");
  struct Case {
    std::string output;
    json expected;
  };
  const std::vector<Case> cases = {
      {"[]", json::array()},
      {"", json::array()},
      {"  \r\n", json::array()},
      {"not json", json::array()},
      {"[] trailing", json::array()},
      {"42", json::array()},
      {"\"text\"", json::array()},
      {"[" + one + "]", json::array({filled})},
      {one, json::array({filled})},  // a single object
      {bom + bom + " \t[" + one + "]\r\n", json::array({filled})},
      {"[" + one + ",1,null]", json::array({filled, 1, nullptr})},
      // Invalid UTF-8 is read as U+FFFD, not refused.
      {"[{\"key\":\"a\xFF\",\"location\":\"x\"}]", json::parse("[{\"key\":\"a\xEF\xBF\xBD\",\"location\":\"x\"}]")},
  };
  for (const Case& c : cases) EXPECT_EQ(read_installed_output(c.output), c.expected) << c.output;
}

TEST(InstalledQuery, ArgvAndScript) {
  std::vector<std::string> argv = installed_query_argv();
  ASSERT_EQ(argv.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.end() - 1),
            (std::vector<std::string>{"powershell", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                      "-Command"}));
  const std::string& script = argv.back();
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_TRUE(script.starts_with("[Console]::OutputEncoding=[Text.Encoding]::UTF8;"));
  EXPECT_TRUE(script.ends_with("ConvertTo-Json -InputObject @($r) -Compress"));
  EXPECT_NE(script.find("-match 'ومرا|vemra'"), std::string::npos);
  EXPECT_NE(script.find("-ErrorAction SilentlyContinue"), std::string::npos);
  const std::string roots[] = {"'HKLM:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'",
                               "'HKLM:\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'",
                               "'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'"};
  std::size_t at = 0;
  for (const std::string& root : roots) {
    std::size_t found = script.find(root, at);
    ASSERT_NE(found, std::string::npos) << root;
    at = found + root.size();
  }
  // The five fields in their order, each as text.
  std::size_t field = 0;
  for (const char* part : {"key=[string]$e.PSChildName", "name=[string]$e.DisplayName",
                           "version=[string]$e.DisplayVersion", "location=[string]$e.InstallLocation",
                           "icon=[string]$e.DisplayIcon"}) {
    std::size_t found = script.find(part, field);
    ASSERT_NE(found, std::string::npos) << part;
    field = found;
  }
}

TEST(NamesTheMaker, AnyLetterCase) {
  for (const char* text : {"vemra", "VEMRA Tool", "/opt/VeMrA/x", "برنامه ومرا", "xVEMRAx.desktop"}) {
    EXPECT_TRUE(names_the_maker(text)) << text;
  }
  for (const char* text : {"", "vemr a", "Vimra", "ومر"}) EXPECT_FALSE(names_the_maker(text)) << text;
}

TEST(RdPassword, Rule) {
  struct Case {
    std::string password;
    bool ok;
  };
  const std::string persian8 = "ابپتثجچح";  // 8 letters, 16 bytes
  std::string persian65;
  for (int i = 0; i < 65; ++i) persian65 += "ب";  // 130 bytes
  std::string persian64;
  for (int i = 0; i < 64; ++i) persian64 += "ب";  // 128 bytes
  const std::vector<Case> cases = {
      {"1234567", false},
      {"12345678", true},
      {persian8, true},
      {persian64, true},
      {persian65, false},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {"abcd\"efgh", false},
      {"abcd'efgh", false},
      {"abcd\xE2\x80\x99" "efgh", true},  // a typographic quote is allowed
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rd_password_ok(c.password), c.ok) << c.password;
}

TEST(PowershellQuoted, DoublesEveryKindOfSingleQuote) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"it's", "it''s"},
      {"''", "''''"},
      {"a\xE2\x80\x98" "b", "a\xE2\x80\x98\xE2\x80\x98" "b"},
      {"\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B", "\xE2\x80\x99\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B"},
      // U+2017 and U+201C are no single quotes.
      {"\xE2\x80\x97\xE2\x80\x9C", "\xE2\x80\x97\xE2\x80\x9C"},
      {"\"", "\""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(powershell_quoted(c.value), c.quoted) << c.value;
}

TEST(RdCommands, Texts) {
  EXPECT_EQ(rd_start_command("C:\\Program Files\\Vemra's\\e.exe"),
            "Start-Process -FilePath 'C:\\Program Files\\Vemra''s\\e.exe' -ArgumentList '--install-service' -Verb RunAs "
            "-WindowStyle Hidden");
  EXPECT_EQ(rd_set_password_command("C:\\e.exe", "pass\xE2\x80\x98word1"),
            "Start-Process -FilePath 'C:\\e.exe' -ArgumentList '--password','pass\xE2\x80\x98\xE2\x80\x98word1' -Verb "
            "RunAs -WindowStyle Hidden -Wait");
}

TEST(ReadRdInfo, Cases) {
  struct Case {
    std::string output;
    json expected;
  };
  const std::vector<Case> cases = {
      {R"({"service":true,"id":"123 456","v":2})", {{"installed", true}, {"service", true}, {"id", "123 456"}, {"v", 2}}},
      {R"({"service":false,"id":"123"})", {{"installed", true}, {"service", false}, {"id", nullptr}}},
      {R"({"service":"true","id":"123"})", {{"installed", true}, {"service", "true"}, {"id", nullptr}}},
      {R"({"service":1,"id":"123"})", {{"installed", true}, {"service", 1}, {"id", nullptr}}},
      {R"({"service":true})", {{"installed", true}, {"service", true}}},
      {R"({"installed":false,"x":1})", {{"installed", true}, {"x", 1}, {"id", nullptr}}},
      // Other lines around the info line; the first line beginning with a brace counts.
      {"starting\r\n  {\"service\":true,\"id\":7}\r\n{\"id\":8}\n", {{"installed", true}, {"service", true}, {"id", 7}}},
      {"no json here\nat all", {{"installed", true}, {"id", nullptr}}},
      {"", {{"installed", true}, {"id", nullptr}}},
      {"{not json", {{"installed", true}, {"id", nullptr}}},
      {"{\"a\":1} trailing", {{"installed", true}, {"id", nullptr}}},
      {"{\"a\":1}   ", {{"installed", true}, {"a", 1}, {"id", nullptr}}},
      // The first brace line decides, even when it is bad.
      {"{bad\n{\"service\":true,\"id\":1}", {{"installed", true}, {"id", nullptr}}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_rd_info(c.output), c.expected) << c.output;
}

std::string nested_arrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// What a program prints is read to at most 512 levels, as page arguments are: the answer is
// written out again, and the writer recurses once per level.
TEST(ProgramOutput, NestingPast512LevelsReadsAsBadJson) {
  const json unreadable_info = {{"installed", true}, {"id", nullptr}};
  EXPECT_EQ(read_rd_info("{\"a\":" + nested_arrays(511) + "}")["a"].dump(), nested_arrays(511));
  for (int levels : {512, 60000}) {
    const json info = read_rd_info("{\"a\":" + nested_arrays(levels) + "}");
    EXPECT_EQ(info, unreadable_info) << levels;
    EXPECT_NO_THROW((void)info.dump());
  }
  EXPECT_EQ(read_installed_output(nested_arrays(512)).size(), 1u);
  for (int levels : {513, 60000}) {
    const json list = read_installed_output(nested_arrays(levels));
    EXPECT_EQ(list, json::array()) << levels;
    EXPECT_NO_THROW((void)list.dump());
  }
}

TEST(RemoteDesktop, ThisBuildIsNotTheRemoteDesktopApp) {
  const std::string not_rd = "not the remote-desktop app";
  EXPECT_EQ(vemra_rd_info(build::PANEL_URL).error(), not_rd);
  EXPECT_EQ(vemra_rd_start(build::PANEL_URL).error(), not_rd);
  EXPECT_EQ(vemra_rd_new_password(build::PANEL_URL).error(), not_rd);
  EXPECT_EQ(vemra_rd_set_password(build::PANEL_URL, "short").error(), not_rd);
  EXPECT_EQ(vemra_rd_set_password(build::PANEL_URL, "long enough").error(), not_rd);
}

TEST(IsRdApp, ByThePanelAddress) {
  EXPECT_TRUE(is_rd_app("https://app.vemra.test/app/remote-desktop?standalone=1"));
  EXPECT_FALSE(is_rd_app("https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10"));
  EXPECT_FALSE(is_rd_app("https://app.vemra.test/app/remote_desktop"));
}

TEST(RdEngineCandidates, InOrder) {
  auto env = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "ProgramFiles") return "C:\\PF";
    if (std::string(name) == "ProgramW6432") return "C:\\PF64";
    return std::nullopt;
  };
  using P = std::filesystem::path;
  EXPECT_EQ(rd_engine_candidates(P("/opt/vemra/vemra-sundrel"), env, ".exe"),
            (std::vector<P>{P("/opt/vemra/engine/vemraremotedesktop.exe"),
                            P("C:\\PF") / "VemraRemoteDesktop" / "VemraRemoteDesktop.exe",
                            P("C:\\PF") / "VemraRemoteDesktop" / "vemraremotedesktop.exe",
                            P("C:\\PF64") / "VemraRemoteDesktop" / "VemraRemoteDesktop.exe",
                            P("C:\\PF64") / "VemraRemoteDesktop" / "vemraremotedesktop.exe"}));
  // This system's programs carry no ".exe"; unset or non-Unicode variables are skipped, and so
  // is a program path without a folder.
  auto broken = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "ProgramFiles") return "/pf\xFF";
    return std::nullopt;
  };
  EXPECT_EQ(rd_engine_candidates(P("/opt/vemra/vemra-sundrel"), broken, ""),
            (std::vector<P>{P("/opt/vemra/engine/vemraremotedesktop")}));
  EXPECT_TRUE(rd_engine_candidates(P("vemra-sundrel"), broken, "").empty());
  EXPECT_TRUE(rd_engine_candidates(std::nullopt, broken, "").empty());
}

}  // namespace
}  // namespace vemra::programs
