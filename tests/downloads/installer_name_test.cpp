#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/downloads/installer_name.h"

namespace vemra::downloads {
namespace {

struct NameCase {
  std::string filename;
  std::string expected;  // the cleaned name, or the error text
  bool accepted;
};

TEST(CheckInstallerName, CleansOrRefuses) {
  const std::string bad = "bad installer name";
  const std::string unsupported = "unsupported installer kind";
  const std::vector<NameCase> cases = {
      {"C:\\Users\\me\\Downloads\\My Setup (2).EXE", "MySetup2.EXE", true},
      {"setup.exe.", "setup.exe", true},
      {"../../tool.msi", "tool.msi", true},
      {"a/b\\c/tool.deb", "tool.deb", true},
      {"Tool.AppImage", "Tool.AppImage", true},
      {"TOOL.APPIMAGE", "TOOL.APPIMAGE", true},
      {"tool.deb", "tool.deb", true},
      {"...hidden_v1-2.msi...", "hidden_v1-2.msi", true},
      {"\u0628\u0631\u0646\u0627\u0645\u0647 setup.exe", "setup.exe", true},
      {"folder/", bad, false},
      {"folder\\", bad, false},
      {"", bad, false},
      {"...", bad, false},
      {"() []", bad, false},
      {"....exe", unsupported, false},
      {"\u0628\u0631\u0646\u0627\u0645\u0647.exe", unsupported, false},
      {"\u06cc\u06a9.\u0645\u0633\u06cc", bad, false},
      {"readme.txt", unsupported, false},
      {"setup.exe.bak", unsupported, false},
      {"setupexe", unsupported, false},
      {std::string(124, 'a') + ".exe", std::string(124, 'a') + ".exe", true},
      {std::string(125, 'a') + ".exe", bad, false},
      // Length counts after cleaning: dropped characters and stripped dots do not count.
      {"." + std::string(124, 'b') + " .msi.", std::string(124, 'b') + ".msi", true},
      {std::string(200, ' ') + "x.deb", "x.deb", true},
  };
  for (const NameCase& c : cases) {
    auto result = check_installer_name(c.filename);
    ASSERT_EQ(result.ok(), c.accepted) << c.filename;
    EXPECT_EQ(result.ok() ? result.value() : result.error(), c.expected) << c.filename;
  }
}

}  // namespace
}  // namespace vemra::downloads
