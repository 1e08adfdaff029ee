#include "src/downloads/update_install.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "downloads/standins.h"

namespace vemra::downloads {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace vemra::testing;

// The application end of the exit request: every request is noted; the app itself ends once.
struct ExitRecorder {
  std::mutex mutex;
  std::vector<std::pair<int, Clock::time_point>> requests;
  std::size_t count() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
};

class UpdateInstallTest : public ::testing::Test {
 protected:
  UpdateExit exit_to(std::shared_ptr<ExitRecorder> recorder) {
    return {.request_exit = [recorder](int code) {
      std::lock_guard lock(recorder->mutex);
      recorder->requests.emplace_back(code, Clock::now());
      return true;
    }};
  }
  // Streams `content` into the update slot under `name` with the announced `total`.
  std::string download(const std::string& name, const std::string& content, std::optional<std::uint64_t> total) {
    auto path = vemra_update_begin(slot, temp.path(), name, total);
    EXPECT_TRUE(path.ok()) << path.error();
    EXPECT_TRUE(vemra_update_chunk(slot, encode_base64(content), {}).ok());
    return path.ok() ? path.value().get<std::string>() : "";
  }

  StandIns standins;
  TestFolder temp;
  UpdateSlot slot;
  std::shared_ptr<ExitRecorder> exits = std::make_shared<ExitRecorder>();
};

TEST_F(UpdateInstallTest, RefusesWhatIsNotAFinishedDownload) {
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(), "no download in progress");

  auto empty = vemra_update_begin(slot, temp.path(), "setup.exe", std::nullopt);
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(), "incomplete download");
  EXPECT_TRUE(fs::exists(empty.value().get<std::string>()));

  std::string path = download("setup.exe", std::string(900, 'x'), 1000);
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(), "size mismatch");
  EXPECT_TRUE(fs::exists(path));

  // The file grew behind the slot's back: it is not what was received.
  path = download("setup.exe", "abc", std::nullopt);
  write_file(path, "abcd");
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(), "incomplete download");

  fs::remove(path);
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(), "incomplete download");
  EXPECT_TRUE(standins.runs().empty());
  EXPECT_EQ(exits->count(), 0u);
}

TEST_F(UpdateInstallTest, WithoutATotalTheSameFileIsStarted) {
  std::string path = download("setup.exe", std::string(900, 'x'), std::nullopt);
  auto answer = vemra_update_install(slot, exit_to(exits));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), path);
  ASSERT_TRUE(standins.wait_for_runs(1));
}

// The Windows command line ("cmd" "/C" "start" "" <path> "/S" "/UPDATE" "/R") is carried out
// here: a downloaded ".exe"/".msi" is no program of this system and opens with its desktop
// association, without the switches.
TEST_F(UpdateInstallTest, LaunchChoiceByFileName) {
  struct Case {
    std::string name;
    std::string program;  // empty: the file itself
    std::vector<std::string> args;  // "<path>" stands for the file's path
  };
  const std::vector<Case> cases = {
      {"Setup.MSI", "xdg-open", {"<path>"}},
      {"tool.exe", "xdg-open", {"<path>"}},
      {"tool.deb", "xdg-open", {"<path>"}},
      {"Tool.AppImage", "", {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The AppImage is itself the recording program.
    std::string path = download(c.name, kRecordingProgram, std::nullopt);
    auto answer = vemra_update_install(slot, exit_to(exits));
    ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
    EXPECT_EQ(answer.value(), path);
    ASSERT_TRUE(standins.wait_for_runs(i + 1)) << c.name;
    Invocation run = standins.runs().at(i);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg == "<path>" ? path : arg);
    EXPECT_EQ(run.program, c.program.empty() ? c.name : c.program);
    EXPECT_EQ(run.args, args) << c.name;
    EXPECT_EQ(run.fd0, own_descriptor(0)) << c.name;
    EXPECT_EQ(run.fd1, "/dev/null") << c.name;
    EXPECT_EQ(run.fd2, "/dev/null") << c.name;
    // The slot is left filling: a second install could start it again.
    auto guard = slot.lock();
    EXPECT_EQ(guard.value()->file_path, fs::path(path));
  }
}

// After begin the update's folder is swapped for a link to a file of the same name and size:
// the install checks, changes and starts only the downloaded file, or refuses.
TEST_F(UpdateInstallTest, AFolderSwappedForALinkIsNeverGoneThrough) {
  std::string path = download("Tool.AppImage", kRecordingProgram, kRecordingProgram.size());
  fs::path decoys = temp / "elsewhere";
  fs::create_directories(decoys);
  std::string decoy = "#!/bin/sh\n: > " + (temp / "decoy-ran").string() + "\n";
  decoy.resize(kRecordingProgram.size(), '#');
  write_file(decoys / "Tool.AppImage", decoy);
  fs::permissions(decoys / "Tool.AppImage", fs::perms::owner_read | fs::perms::owner_write);
  fs::rename(temp / "vemra-update", temp / "moved");
  fs::create_directory_symlink(decoys, temp / "vemra-update");

  auto answer = vemra_update_install(slot, exit_to(exits));
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), path);
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_EQ(standins.runs().front().program, "Tool.AppImage");
  EXPECT_FALSE(fs::exists(temp / "decoy-ran"));
  EXPECT_EQ(fs::status(decoys / "Tool.AppImage").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_file(temp / "moved" / "Tool.AppImage"), kRecordingProgram);

  // A file for the opener goes by its path, so a folder that is no longer the one held is
  // refused with a clear text and nothing starts.
  fs::remove(temp / "vemra-update");
  download("tool.deb", "!<arch>", std::nullopt);
  fs::rename(temp / "vemra-update", temp / "moved-again");
  fs::create_directory_symlink(decoys, temp / "vemra-update");
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(),
            "Failed to start installer: the download folder was replaced");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(standins.runs().size(), 1u);
}

TEST_F(UpdateInstallTest, TheInstallerIsNotWaitedFor) {
  for (const std::string name : {"setup.exe", "Tool.AppImage"}) {
    Hold hold;
    std::size_t before = standins.runs().size();
    download(name, kRecordingProgram, std::nullopt);
    auto answer = vemra_update_install(slot, exit_to(exits));
    ASSERT_TRUE(answer.ok()) << name << ": " << answer.error();
    ASSERT_TRUE(standins.wait_for_runs(before + 1)) << name;
    EXPECT_FALSE(hold.ended()) << name << " was waited for";
    hold.release();
    EXPECT_TRUE(eventually([&] { return hold.ended(); })) << name;
  }
}

TEST_F(UpdateInstallTest, AnInstallerThatCannotStartEndsNothing) {
  TestFolder nothing;
  PathFirst only(nothing.path(), true);
  download("tool.exe", "MZ", std::nullopt);
  EXPECT_EQ(vemra_update_install(slot, exit_to(exits)).error(),
            "Failed to start installer: No such file or directory (os error 2)");
  std::this_thread::sleep_for(kUpdateExitDelay + std::chrono::milliseconds(300));
  EXPECT_EQ(exits->count(), 0u);
}

TEST_F(UpdateInstallTest, TwoInstallsStartTwiceAndAskForTheExitAfterTheFirst) {
  download("setup.exe", "MZ", std::nullopt);
  Clock::time_point first = Clock::now();
  ASSERT_TRUE(vemra_update_install(slot, exit_to(exits)).ok());
  ASSERT_TRUE(vemra_update_install(slot, exit_to(exits)).ok());
  ASSERT_TRUE(standins.wait_for_runs(2));
  ASSERT_TRUE(eventually([&] { return exits->count() == 2; }));

  std::lock_guard lock(exits->mutex);
  auto earliest = std::min(exits->requests[0].second, exits->requests[1].second);
  EXPECT_GE(earliest - first, std::chrono::milliseconds(800));
  for (const auto& [code, when] : exits->requests) EXPECT_EQ(code, 0);
}

TEST(ExitAfterUpdate, EndsTheProcessWhenTheRequestCannotBeDelivered) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_after_update({.request_exit = [](int) { return false; },
                                 .before_exit = [] { fprintf(stderr, "cleaned up\n"); }}),
              ::testing::ExitedWithCode(0), "cleaned up");
}

}  // namespace
}  // namespace vemra::downloads
