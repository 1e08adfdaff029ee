// The installed-programs list: the PowerShell query against a stand-in, the desktop entries
// of a fixture of application folders.
#include <gtest/gtest.h>

#include "programs/standins.h"
#include "src/programs/desktop_entries.h"
#include "src/programs/installed_programs.h"
#include "src/programs/installed_query.h"

namespace vemra::programs {
namespace {

namespace fs = std::filesystem;
using namespace vemra::testing;
using nlohmann::json;

TEST(InstalledQuery, RunsPowershellWithClosedInputAndReadsWhatItPrints) {
  ProgramStandIns standins;
  standins.print("\xEF\xBB\xBF[{\"key\":\"{1}\",\"name\":\"Vemra\",\"version\":\"2\",\"location\":\"\","
                 "\"icon\":\"\\\"C:\\\\V\\\\v.exe\\\",0\"}]\r\n");
  json list = query_installed_with_powershell();
  EXPECT_EQ(list, json::parse(R"([{"key":"{1}","name":"Vemra","version":"2","location":"C:\\V",)"
                              R"("icon":"\"C:\\V\\v.exe\",0"}])"));
  ASSERT_EQ(standins.runs().size(), 1u);
  Invocation run = standins.runs().front();
  EXPECT_EQ(run.program, "powershell");
  std::vector<std::string> argv = installed_query_argv();
  EXPECT_EQ(run.args, std::vector<std::string>(argv.begin() + 1, argv.end()));
  EXPECT_EQ(standins.last_stdin(), "closed");
}

TEST(InstalledQuery, AnythingButAListIsTheEmptyList) {
  ProgramStandIns standins;
  for (const char* output : {"", "[]", "error: access denied", "{\"key\":"}) {
    standins.print(output);
    EXPECT_EQ(query_installed_with_powershell(), json::array()) << output;
  }
  ::setenv("STANDIN_EXIT", "1", 1);  // the exit status is not looked at
  standins.print(R"({"key":"k","location":"x"})");
  EXPECT_EQ(query_installed_with_powershell(), json::parse(R"([{"key":"k","location":"x"}])"));
  TestFolder empty;
  PathFirst only(empty.path(), true);
  EXPECT_EQ(query_installed_with_powershell(), json::array());
}

void entry(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  write_file(file, "[Desktop Entry]\n" + text);
}

json app(const std::string& key, const std::string& name, const std::string& version, const std::string& location,
         const std::string& icon) {
  return {{"key", key}, {"name", name}, {"version", version}, {"location", location}, {"icon", icon}};
}

TEST(DesktopEntries, TheMakersApplicationsRootByRootInIdOrder) {
  TestFolder system, user;
  const fs::path sys = system / "applications";
  entry(sys / "vemra-tool.desktop",
        "Type=Application\nName=Vemra Tool\nName[fa]=ابزار\nExec=/opt/vemra-tool/bin/tool %U\nIcon=vemra-tool\n"
        "X-AppImage-Version=1.2.3\n");
  entry(sys / "other.desktop", "Type=Application\nName=Other\nExec=/usr/bin/other\n");
  entry(sys / "kde" / "vemra-sub.desktop", "Type=Application\nName=Sub\nPath=/srv/sub\nExec=/usr/bin/sub\n");
  entry(sys / "hidden-vemra.desktop", "Type=Application\nName=Hidden\nHidden=true\n");
  entry(sys / "vemra-link.desktop", "Type=Link\nName=Vemra site\nURL=https://vemra.test\n");
  entry(sys / "fa.desktop", "Type=Application\nName=برنامه ومرا\nExec=relative-program\n");
  entry(sys / "VEMRA-caps.desktop", "Type=Application\nName=Caps\nExec=\"/opt/My Apps/caps\" --x\n");
  entry(sys / "vemra-nodisplay.desktop", "Type=Application\nName=Quiet\nNoDisplay=true\n");
  write_file(sys / "broken-vemra.desktop", "this is no key file\n");
  write_file(sys / "vemra-notes.txt", "[Desktop Entry]\nType=Application\nName=Vemra\n");
  entry(user / "applications" / "vemra-tool.desktop", "Type=Application\nName=Vemra Tool (mine)\n");

  json list = list_desktop_entry_apps({sys, system / "missing", user / "applications"});
  EXPECT_EQ(list, json::array({
                      app("VEMRA-caps.desktop", "Caps", "", "/opt/My Apps", ""),
                      app("fa.desktop", "برنامه ومرا", "", "", ""),
                      app("kde-vemra-sub.desktop", "Sub", "", "/srv/sub", ""),
                      app("vemra-nodisplay.desktop", "Quiet", "", "", ""),
                      app("vemra-tool.desktop", "Vemra Tool", "1.2.3", "/opt/vemra-tool/bin", "vemra-tool"),
                      // The same program under two roots is listed twice.
                      app("vemra-tool.desktop", "Vemra Tool (mine)", "", "", ""),
                  }));
}

TEST(DesktopEntries, RootsFromTheBaseDirectoryVariables) {
  {
    ScopedEnv dirs("XDG_DATA_DIRS", "/a:relative::/b/");
    ScopedEnv home("XDG_DATA_HOME", "/h");
    EXPECT_EQ(desktop_entry_roots(), (std::vector<fs::path>{"/a/applications", "/b/applications", "/h/applications"}));
  }
  ScopedEnv dirs("XDG_DATA_DIRS", std::nullopt);
  ScopedEnv data_home("XDG_DATA_HOME", "");
  ScopedEnv home("HOME", "/home/u");
  EXPECT_EQ(desktop_entry_roots(), (std::vector<fs::path>{"/usr/local/share/applications", "/usr/share/applications",
                                                          "/home/u/.local/share/applications"}));
}

TEST(DesktopEntries, TheListOfThisBuild) {
  TestFolder system, user;
  entry(system / "applications" / "vemra-a.desktop", "Type=Application\nName=A\n");
  entry(user / "applications" / "vemra-b.desktop", "Type=Application\nName=B\nExec=/opt/b/b.AppImage\n");
  ScopedEnv dirs("XDG_DATA_DIRS", system.path().string());
  ScopedEnv home("XDG_DATA_HOME", user.path().string());
  EXPECT_EQ(list_installed_apps(), json::array({app("vemra-a.desktop", "A", "", "", ""),
                                                app("vemra-b.desktop", "B", "", "/opt/b", "")}));
}

// A desktop file's name need not be UTF-8; the list is written out as JSON text all the same.
TEST(DesktopEntry, AnIdThatIsNotUtf8IsAnsweredAsText) {
  const auto app = read_desktop_entry("[Desktop Entry]\nType=Application\nName=Other\n", "vemra-\xFF.desktop");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->at("key"), "vemra-\xEF\xBF\xBD.desktop");
  EXPECT_NO_THROW((void)app->dump());
}

}  // namespace
}  // namespace vemra::programs
