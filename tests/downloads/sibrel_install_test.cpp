#include "src/downloads/sibrel_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <unistd.h>
#include <string>
#include <vector>

#include "downloads/standins.h"
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {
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

  // The files of runs in their own folders below the slot's folder.
  std::vector<fs::path> run_files() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "vemra-sibrel", ec)) {
      if (entry.is_regular_file() && entry.path().parent_path().filename().string().starts_with("run-")) {
        files.push_back(entry.path());
      }
    }
    return files;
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
// association (without the switches); a Debian package goes to the package manager.
TEST_F(SibrelInstallTest, RunsTheInstallerSilentlyAndWaitsForIt) {
  struct Case {
    std::string name;
    std::string kind;
    std::string program;  // empty: the file itself
    std::vector<std::string> args;  // "<path>" is the file
    bool kept;  // the opener reads it after the run: it stays
  };
  const std::vector<Case> cases = {
      {"Tool.MSI", "", "msiexec", {"/i", "<path>", "/qn"}, false},
      {"tool.exe", "", "xdg-open", {"<path>"}, true},
      {"tool.exe", "msi", "xdg-open", {"<path>"}, true},  // kind changes nothing
      {"tool.appimage", "", "", {"/S"}, false},
      {"Tool.AppImage", "exe", "", {"/S"}, false},
      {"tool.deb", "", "pkexec", {"apt-get", "install", "-y", "<path>"}, false},
  };
  std::vector<fs::path> kept;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The AppImage is itself the recording program; it comes without an execute bit.
    std::string begun = download(c.name, kRecordingProgram, std::nullopt);
    auto answer = vemra_sibrel_install(slot, c.kind);
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
    EXPECT_EQ(answer.value().dump(), R"({"exit":0})");
    EXPECT_FALSE(fs::exists(begun)) << c.name;
    // Read at once: the run has ended when the answer comes.
    ASSERT_EQ(standins.runs().size(), i + 1) << c.name;
    Invocation run = standins.runs().at(i);
    // The installer ran from a folder of its own run, under its own name; only the opener's
    // files stay (for the shell's whole run).
    std::vector<fs::path> runs = run_files();
    std::erase_if(runs, [&](const fs::path& file) { return std::count(kept.begin(), kept.end(), file) > 0; });
    ASSERT_EQ(runs.size(), c.kept ? 1u : 0u) << c.name;
    std::string path = c.kept ? runs.front().string() : "";
    if (c.kept) {
      kept.push_back(runs.front());
      EXPECT_EQ(runs.front().filename(), c.name);
      EXPECT_EQ(read_file(runs.front()), kRecordingProgram);
    }
    // The file goes by a path through the folders held since begin, never by the folder's own.
    const std::string held = "/proc/" + std::to_string(::getpid()) + "/fd/";
    EXPECT_EQ(run.program, c.program.empty() ? c.name : c.program);
    ASSERT_EQ(run.args.size(), c.args.size()) << c.name;
    for (std::size_t a = 0; a < c.args.size(); ++a) {
      if (c.args[a] != "<path>") {
        EXPECT_EQ(run.args[a], c.args[a]) << c.name;
        continue;
      }
      EXPECT_EQ(fs::path(run.args[a]).filename(), c.name);
      EXPECT_TRUE(run.args[a].starts_with(held)) << run.args[a];
      if (c.kept) EXPECT_TRUE(fs::equivalent(run.args[a], path)) << run.args[a];
    }
    EXPECT_EQ(run.fd0, own_descriptor(0));
    EXPECT_EQ(run.fd1, own_descriptor(1));
    EXPECT_EQ(run.fd2, own_descriptor(2));
  }
}

// The opener returns before it has read the file: the file stays, in its own run's folder, for
// as long as the shell runs; a later begin of any name leaves it alone.
TEST_F(SibrelInstallTest, AFileForTheOpenerStaysForTheShellsRun) {
  download("tool.exe", "MZ first", std::nullopt);
  ASSERT_TRUE(vemra_sibrel_install(slot, "").ok());
  std::string handed = standins.runs().at(0).args.at(0);
  download("tool.exe", "MZ second", std::nullopt);
  ASSERT_TRUE(vemra_sibrel_install(slot, "").ok());
  download("other.exe", "MZ", std::nullopt);
  ASSERT_EQ(run_files().size(), 2u);
  // What the opener was given still reads as the first download, whatever came after.
  EXPECT_EQ(read_file(handed), "MZ first");
  remove_earlier_sibrel_runs(temp.path());  // another shell starting now
  EXPECT_EQ(run_files().size(), 2u);
  EXPECT_EQ(read_file(handed), "MZ first");
}

// A shell that starts removes the run folders of shells that have ended, never those of a
// shell that still runs.
TEST_F(SibrelInstallTest, AStartRemovesTheRunsOfShellsThatHaveEnded) {
  download("kept.exe", "MZ", std::nullopt);
  ASSERT_TRUE(vemra_sibrel_install(slot, "").ok());
  {
    SibrelSlot ended;
    ASSERT_TRUE(vemra_sibrel_begin(ended, temp.path(), "gone.exe", std::nullopt).ok());
    ASSERT_TRUE(vemra_sibrel_chunk(ended, encode_base64("MZ")).ok());
    ASSERT_TRUE(vemra_sibrel_install(ended, "").ok());
  }
  fs::create_directories(temp / "vemra-sibrel" / "run-left-by-a-crash");
  write_file(temp / "vemra-sibrel" / "run-left-by-a-crash" / "tool.exe", "MZ");
  ASSERT_EQ(run_files().size(), 3u);
  remove_earlier_sibrel_runs(temp.path());
  ASSERT_EQ(run_files().size(), 1u);
  EXPECT_EQ(run_files().front().filename(), "kept.exe");
  EXPECT_FALSE(fs::exists(temp / "vemra-sibrel" / "run-left-by-a-crash"));
}

// After begin the slot's folder is swapped for a link: the install still checks, changes, runs
// and removes only what is in the folder opened at begin.
TEST_F(SibrelInstallTest, AFolderSwappedForALinkIsNeverGoneThrough) {
  download("tool.appimage", kRecordingProgram, std::nullopt);
  fs::path decoys = temp / "elsewhere";
  fs::create_directories(decoys);
  write_program(decoys / "tool.appimage", "#!/bin/sh\n: > " + (temp / "decoy-ran").string() + "\n");
  write_file(decoys / "keep.txt", "mine");
  fs::rename(temp / "vemra-sibrel", temp / "moved");
  fs::create_directory_symlink(decoys, temp / "vemra-sibrel");

  auto answer = vemra_sibrel_install(slot, "");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().dump(), R"({"exit":0})");
  ASSERT_EQ(standins.runs().size(), 1u);
  EXPECT_EQ(standins.runs().front().args, std::vector<std::string>{"/S"});
  EXPECT_FALSE(fs::exists(temp / "decoy-ran"));
  // The link's target is as it was; the run's folder is gone from the folder held.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(decoys)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"keep.txt", "tool.appimage"}));
  EXPECT_EQ(read_file(decoys / "keep.txt"), "mine");
  EXPECT_TRUE(fs::is_empty(temp / "moved"));
}

// A Debian package is installed by the package manager and waited for; its code is the answer.
TEST_F(SibrelInstallTest, ADebianPackageIsWaitedForAndAnswersItsCode) {
  Hold hold;
  ::setenv("STANDIN_EXIT", "100", 1);
  std::string begun = download("tool.deb", "!<arch>", std::nullopt);
  auto answer = std::async(std::launch::async, [this] { return vemra_sibrel_install(slot, ""); });
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  ASSERT_EQ(run_files().size(), 1u);  // still there while the package manager reads it
  hold.release();
  EXPECT_EQ(answer.get().value().dump(), R"({"exit":100})");
  EXPECT_TRUE(run_files().empty());
}

// "Each run owns its own path": the page begins the next download of the same name while the
// installer runs; neither touches the other's file.
TEST_F(SibrelInstallTest, ABeginOfTheSameNameLeavesTheRunningInstallerAlone) {
  Hold hold;
  download("tool.appimage", kRecordingProgram, std::nullopt);
  auto answer = std::async(std::launch::async, [this] { return vemra_sibrel_install(slot, ""); });
  ASSERT_TRUE(standins.wait_for_runs(1));
  std::string next = download("tool.appimage", "next", std::nullopt);
  ASSERT_EQ(run_files().size(), 1u);
  EXPECT_EQ(read_file(run_files().front()), kRecordingProgram);
  hold.release();
  EXPECT_EQ(answer.get().value().dump(), R"({"exit":0})");
  EXPECT_TRUE(run_files().empty());
  EXPECT_EQ(read_file(next), "next");
  auto guard = slot.lock();
  EXPECT_EQ(guard.value()->file_path, fs::path(next));
  EXPECT_EQ(guard.value()->received, 4u);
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
  for (const std::string name : {"tool.exe", "tool.msi", "tool.deb"}) {
    download(name, "MZ", std::nullopt);
    EXPECT_EQ(vemra_sibrel_install(slot, "").error(), "No such file or directory (os error 2)") << name;
    std::vector<fs::path> runs = run_files();
    ASSERT_EQ(runs.size(), 1u) << name;
    EXPECT_EQ(read_file(runs.front()), "MZ") << name;
    fs::remove_all(runs.front().parent_path());
    auto guard = slot.lock();
    EXPECT_FALSE(guard.value()->file_path) << name;
  }
  EXPECT_TRUE(standins.runs().empty());
}

// Linux: a Debian package goes to the package manager, elevated, with no questions asked.
TEST(SibrelLaunch, ADebianPackageGoesToThePackageManager) {
  EXPECT_EQ(sibrel_launch("/t/Tool.DEB").argv,
            (std::vector<std::string>{"pkexec", "apt-get", "install", "-y", "/t/Tool.DEB"}));
  EXPECT_TRUE(sibrel_launch("/t/tool.deb").no_console);
}

}  // namespace
}  // namespace vemra::downloads
