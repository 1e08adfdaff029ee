#include "src/downloads/sibrel_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloads/standins.h"

namespace vemra {
namespace {

namespace fs = std::filesystem;
using namespace vemra::testing;

class SibrelInstallTest : public ::testing::Test {
 protected:
  std::string download(const std::string& name, const std::string& content, std::optional<std::uint64_t> total) {
    auto path = vemra_sibrel_begin(slot, temp.path(), name, total);
    EXPECT_TRUE(path.ok()) << path.error();
    if (!content.empty()) {
      EXPECT_TRUE(vemra_sibrel_chunk(slot, encode_base64(content)).ok());
    }
    return path.ok() ? path.value().get<std::string>() : "";
  }

  StandIns standins;
  TestFolder temp;
  SibrelSlot slot;
};

TEST_F(SibrelInstallTest, NothingToInstall) {
  EXPECT_EQ(vemra_sibrel_install(slot, "").error(), "no download in progress");
  download("tool.exe", "MZ", std::nullopt);
  EXPECT_TRUE(vemra_sibrel_install(slot, "").ok());
  EXPECT_EQ(vemra_sibrel_install(slot, "").error(), "no download in progress");
  EXPECT_EQ(standins.runs().size(), 1u);
}

TEST_F(SibrelInstallTest, IncompleteDownloadsAreRemoved) {
  struct Case {
    std::string content;
    std::optional<std::uint64_t> total;
  };
  for (const Case& c : std::vector<Case>{{std::string(900, 'x'), 1000}, {"", std::nullopt}, {"", 10}}) {
    std::string path = download("tool.exe", c.content, c.total);
    EXPECT_EQ(vemra_sibrel_install(slot, "").error(), "incomplete download");
    EXPECT_FALSE(fs::exists(path));
    auto guard = slot.lock();
    EXPECT_FALSE(guard.value()->file_path);
  }
  EXPECT_TRUE(standins.runs().empty());
}

// The Windows command line ("cmd" "/C" "start" "" "/wait" ...) is carried out here: msiexec
// from PATH, an AppImage as the program itself, any other file opened with its desktop
// association (without the switches).
TEST_F(SibrelInstallTest, RunsTheInstallerSilentlyAndWaitsForIt) {
  struct Case {
    std::string name;
    std::string kind;
    std::string program;  // empty: the file itself
    std::vector<std::string> args;  // "<path>" is the file
  };
  const std::vector<Case> cases = {
      {"Tool.MSI", "", "msiexec", {"/i", "<path>", "/qn"}},
      {"tool.exe", "", "xdg-open", {"<path>"}},
      {"tool.exe", "msi", "xdg-open", {"<path>"}},  // kind changes nothing
      {"tool.appimage", "", "", {"/S"}},
      {"Tool.AppImage", "exe", "", {"/S"}},
      {"tool.deb", "", "xdg-open", {"<path>"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The AppImage is itself the recording program; it comes without an execute bit.
    std::string path = download(c.name, kRecordingProgram, std::nullopt);
    auto answer = vemra_sibrel_install(slot, c.kind);
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
    EXPECT_EQ(answer.value().dump(), R"({"exit":0})");
    EXPECT_FALSE(fs::exists(path)) << c.name;
    // Read at once: the run has ended when the answer comes.
    ASSERT_EQ(standins.runs().size(), i + 1) << c.name;
    Invocation run = standins.runs().at(i);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg == "<path>" ? path : arg);
    EXPECT_EQ(run.program, c.program.empty() ? c.name : c.program);
    EXPECT_EQ(run.args, args) << c.name;
    EXPECT_EQ(run.fd0, own_descriptor(0));
    EXPECT_EQ(run.fd1, own_descriptor(1));
    EXPECT_EQ(run.fd2, own_descriptor(2));
  }
}

// A non-zero code is an answer, not a failure, whichever program gave it. Linux keeps 8 bits
// of an exit code, so the Windows "reboot required" 3010 cannot be played here; 194
// (3010 & 0xFF) stands for it.
TEST_F(SibrelInstallTest, AnswersTheInstallersExitCode) {
  struct Case {
    std::string name;
    std::string code;
  };
  for (const Case& c : std::vector<Case>{{"tool.appimage", "42"}, {"tool.msi", "194"}, {"tool.exe", "3"}}) {
    ::setenv("STANDIN_EXIT", c.code.c_str(), 1);
    std::string path = download(c.name, kRecordingProgram, kRecordingProgram.size());
    auto answer = vemra_sibrel_install(slot, "msi");
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
    EXPECT_EQ(answer.value().dump(), R"({"exit":)" + c.code + "}") << c.name;
    EXPECT_FALSE(fs::exists(path)) << c.name;
  }
}

TEST_F(SibrelInstallTest, AnInstallerThatCannotStartKeepsItsFile) {
  TestFolder nothing;
  PathFirst only(nothing.path(), true);
  for (const std::string name : {"tool.exe", "tool.msi"}) {
    std::string path = download(name, "MZ", std::nullopt);
    EXPECT_EQ(vemra_sibrel_install(slot, "").error(), "No such file or directory (os error 2)") << name;
    EXPECT_TRUE(fs::exists(path)) << name;
    auto guard = slot.lock();
    EXPECT_FALSE(guard.value()->file_path) << name;
  }
  EXPECT_TRUE(standins.runs().empty());
}

}  // namespace
}  // namespace vemra
