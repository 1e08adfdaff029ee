/*
 * Pins the command line, console flag and execute-bit flag that each launch function derives from
 * a path; the tests compare the returned values and start no installer.
 */
#include "src/downloads/installer_launch.h"

#include <gtest/gtest.h>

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
  // Endings match in any letter case, yet argv keeps the path as spelled. An update .msi goes
  // straight to `start`, with no msiexec and no /wait, and a folder's ".exe" does not count.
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
  // Unlike an update, this launch has /wait, so cmd ends only after the installer and can pass on
  // its exit code.
  EXPECT_EQ(sibrel_launch("/t/Tool.MSI").argv,
            (std::vector<std::string>{"cmd", "/C", "start", "", "/wait", "msiexec", "/i", "/t/Tool.MSI", "/qn"}));
  EXPECT_EQ(sibrel_launch("/t/tool.exe").argv,
            (std::vector<std::string>{"cmd", "/C", "start", "", "/wait", "/t/tool.exe", "/S"}));
  EXPECT_TRUE(sibrel_launch("/t/tool.exe").no_console);
  // `start` runs an AppImage as the program itself, so it needs its execute bit.
  EXPECT_TRUE(sibrel_launch("/t/Tool.AppImage").needs_execute_bit);
  EXPECT_FALSE(sibrel_launch("/t/tool.exe").needs_execute_bit);
  // ".appimage" in a folder name must not ask for the bit: this path ends in ".msi".
  EXPECT_FALSE(sibrel_launch("/t.appimage/tool.msi").needs_execute_bit);
}

}  // namespace
}  // namespace vemra::downloads
