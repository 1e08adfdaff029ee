// Installs the desktop component of this build tree into a scratch root, as a package build
// would, and checks where the launcher entry and the themed icons land.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "files.h"
#include "icon_set.h"
#include "program.h"
#include "vemra/build_config.h"

namespace vemra::test {
namespace {

namespace fs = std::filesystem;

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b.at(at)) << 24 | b.at(at + 1) << 16 | b.at(at + 2) << 8 | b.at(at + 3);
}

class DesktopInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempDir;
    const auto run = run_program({VEMRA_CMAKE, "-E", "env", "DESTDIR=" + root_->path().string(),
                                  VEMRA_CMAKE, "--install", VEMRA_BINARY_DIR, "--component", "desktop",
                                  "--prefix", "/usr"});
    install_exit_ = run.exit_code;
    install_output_ = run.output;
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  void SetUp() override { ASSERT_EQ(install_exit_, 0) << install_output_; }

  static fs::path share() { return root_->path() / "usr/share"; }
  static fs::path desktop_file() {
    return share() / "applications" / (std::string(build::APP_IDENTIFIER) + ".desktop");
  }

  static inline TempDir* root_ = nullptr;
  static inline int install_exit_ = -1;
  static inline std::string install_output_;
};

TEST_F(DesktopInstall, IconsLandInTheHicolorThemeUnderTheIdentifier) {
  for (const auto& c : kPngIcons) {
    SCOPED_TRACE(c.file);
    const std::string size = std::to_string(c.side) + "x" + std::to_string(c.side);
    const fs::path installed = share() / "icons/hicolor" / size / "apps" / (std::string(build::APP_IDENTIFIER) + ".png");
    const auto bytes = read_bytes(installed);
    ASSERT_FALSE(bytes.empty()) << installed;
    EXPECT_TRUE(bytes == read_bytes(fs::path(VEMRA_SOURCE_DIR) / "desktop-icons" / c.file));
    // The theme folder must name the image's real size: IHDR width and height.
    EXPECT_EQ(be32(bytes, 16), static_cast<std::uint32_t>(c.side));
    EXPECT_EQ(be32(bytes, 20), static_cast<std::uint32_t>(c.side));
  }
}

TEST_F(DesktopInstall, EntryStartsTheShellAndMatchesItsWindowsByIdentifier) {
  const auto bytes = read_bytes(desktop_file());
  ASSERT_FALSE(bytes.empty()) << desktop_file();
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "[Desktop Entry]");
  std::map<std::string, std::string> keys;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    EXPECT_TRUE(keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second) << "repeated: " << line;
  }
  const std::map<std::string, std::string> expected = {
      {"Type", "Application"},
      {"Name", "Sundrel"},
      {"Exec", "vemra-sundrel %U"},
      {"Icon", build::APP_IDENTIFIER},
      {"StartupWMClass", build::APP_IDENTIFIER},
      {"Categories", "Network;"},
  };
  EXPECT_EQ(keys, expected);
}

TEST_F(DesktopInstall, EntryPassesDesktopFileValidate) {
  if (!tool_present(VEMRA_DESKTOP_FILE_VALIDATE)) {
    GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils)";
  }
  const auto run = run_program({VEMRA_DESKTOP_FILE_VALIDATE, desktop_file().string()});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output, "");  // no warnings or hints either
}

}  // namespace
}  // namespace vemra::test
