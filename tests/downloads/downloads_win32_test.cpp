// The download slots and both installs on Windows: the slot's folder held from begin on, and the
// installers (copies of the compiled stand-in, streamed in as any download) started through
// Wine's cmd.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/os.h"
#include "platform/path_text.h"
#include "src/downloads/download_slots.h"
#include "src/downloads/installer_launch.h"
#include "src/downloads/sibrel_install.h"
#include "src/downloads/update_install.h"
#include "tests/downloads/base64_reference.h"
#include "tests/platform/standin_record_win32.h"

namespace vemra::downloads {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::eventually;
using testing::StandinPath;
using testing::StandinRecord;
using testing::reference_base64;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stand-in program's own bytes: the installer the page streams in.
std::string installer_bytes() {
  return read_bytes(platform::current_executable().value().parent_path() / "vemra-standin.exe");
}

class DownloadsOnWindows : public ::testing::Test {
 protected:
  std::string begin_update(const std::string& name, std::optional<std::uint64_t> total) {
    auto path = vemra_update_begin(update, temp, name, total);
    EXPECT_TRUE(path.ok()) << path.error();
    return path.ok() ? path.value().get<std::string>() : "";
  }
  std::string stream_sibrel(const std::string& name, const std::string& bytes, std::optional<std::uint64_t> total) {
    auto path = vemra_sibrel_begin(sibrel, temp, name, total);
    EXPECT_TRUE(path.ok()) << path.error();
    EXPECT_TRUE(vemra_sibrel_chunk(sibrel, reference_base64(bytes)).ok());
    return path.ok() ? path.value().get<std::string>() : "";
  }

  StandinRecord record;
  fs::path temp = record.folder() / "temp";
  UpdateSlot update;
  SibrelSlot sibrel;
};

TEST_F(DownloadsOnWindows, BeginChunkAndCancel) {
  std::vector<std::string> events;
  EventEmitter emit = [&](std::string_view, const nlohmann::ordered_json& payload) {
    events.push_back(payload.dump());
    return true;
  };
  const std::string path = begin_update("C:\\Users\\me\\Downloads\\My Setup (2).EXE", 4);
  EXPECT_EQ(path, platform::path_to_utf8(temp / "vemra-update" / "MySetup2.EXE"));
  EXPECT_EQ(fs::file_size(platform::path_from_utf8(path)), 0u);
  EXPECT_EQ(vemra_update_chunk(update, "QUJD", emit).value(), 3);
  EXPECT_EQ(vemra_update_chunk(update, "QUJD-", emit).error(), "bad base64");
  EXPECT_EQ(vemra_update_chunk(update, "RA", emit).value(), 4);
  EXPECT_EQ(read_bytes(platform::path_from_utf8(path)), "ABCD");
  EXPECT_EQ(events, (std::vector<std::string>{R"({"received":3,"total":4,"percent":75})",
                                              R"({"received":4,"total":4,"percent":100})"}));

  const std::string addon = stream_sibrel("tool.msi", "xyz", std::nullopt);
  EXPECT_EQ(vemra_sibrel_cancel(sibrel).value(), json(nullptr));
  EXPECT_FALSE(fs::exists(platform::path_from_utf8(addon)));
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QQ").error(), "no download in progress");
}

TEST_F(DownloadsOnWindows, TheSlotsFolderCannotBeMovedWhileADownloadHoldsIt) {
  begin_update("setup.exe", std::nullopt);
  const fs::path folder = temp / "vemra-update";
  EXPECT_FALSE(MoveFileW(folder.c_str(), (temp / "moved").c_str()));
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(vemra_update_chunk(update, "QUJD", {}).value(), 3);
}

TEST_F(DownloadsOnWindows, AChunkToAFileRemovedBehindTheSlotsBackAnswersTheOsText) {
  const std::string path = begin_update("setup.exe", std::nullopt);
  ASSERT_TRUE(DeleteFileW(platform::path_from_utf8(path).c_str()));
  auto answer = vemra_update_chunk(update, "QUJD", {});
  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().find("(os error 2)"), std::string::npos) << answer.error();
  EXPECT_FALSE(fs::exists(platform::path_from_utf8(path)));  // not made afresh
}

struct ExitRequests {
  std::mutex mutex;
  std::vector<int> codes;
};

TEST_F(DownloadsOnWindows, UpdateInstallStartsTheInstallerThroughCmdAndAsksForTheExit) {
  auto exits = std::make_shared<ExitRequests>();
  const UpdateExit exit{.request_exit = [exits](int code) {
    std::lock_guard lock(exits->mutex);
    exits->codes.push_back(code);
    return true;
  }};
  EXPECT_EQ(vemra_update_install(update, exit).error(), "no download in progress");
  begin_update("Setup.exe", std::nullopt);
  EXPECT_EQ(vemra_update_install(update, exit).error(), "incomplete download");
  const std::string bytes = installer_bytes();
  begin_update("Setup.exe", bytes.size() + 1);
  ASSERT_TRUE(vemra_update_chunk(update, reference_base64(bytes), {}).ok());
  EXPECT_EQ(vemra_update_install(update, exit).error(), "size mismatch");

  const std::string path = begin_update("Setup.exe", bytes.size());
  ASSERT_TRUE(vemra_update_chunk(update, reference_base64(bytes), {}).ok());
  auto answer = vemra_update_install(update, exit);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), json(path));
  ASSERT_TRUE(eventually([&] { return !record.runs().empty(); }));
  EXPECT_EQ(record.runs()[0].program, "Setup");
  EXPECT_EQ(record.runs()[0].args, (std::vector<std::string>{"/S", "/UPDATE", "/R"}));
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(exits->mutex);
    return !exits->codes.empty();
  }));
  std::lock_guard lock(exits->mutex);
  EXPECT_EQ(exits->codes, std::vector<int>{0});
}

TEST_F(DownloadsOnWindows, SibrelInstallWaitsForTheInstallerAndAnswersItsCode) {
  EXPECT_EQ(vemra_sibrel_install(sibrel, "").error(), "no download in progress");
  const std::string partial = stream_sibrel("tool.exe", "x", 1000);
  EXPECT_EQ(vemra_sibrel_install(sibrel, "").error(), "incomplete download");
  EXPECT_FALSE(fs::exists(platform::path_from_utf8(partial)));

  const std::string path = stream_sibrel("tool.exe", installer_bytes(), std::nullopt);
  record.exit_with(3010);
  auto answer = vemra_sibrel_install(sibrel, "msi");  // the kind changes nothing
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().dump(), R"({"exit":3010})");
  auto runs = record.runs();  // waited for: the run has ended when the answer comes
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, "tool");
  EXPECT_EQ(runs[0].args, std::vector<std::string>{"/S"});
  // The file and its run's folder are gone; the slot is empty.
  EXPECT_FALSE(fs::exists(platform::path_from_utf8(path)));
  std::vector<fs::path> left(fs::directory_iterator(temp / "vemra-sibrel"), {});
  EXPECT_TRUE(left.empty());
  EXPECT_EQ(vemra_sibrel_install(sibrel, "").error(), "no download in progress");
}

TEST_F(DownloadsOnWindows, AStartRemovesTheRunsOfShellsThatHaveEnded) {
  const fs::path runs = temp / "vemra-sibrel";
  fs::create_directories(runs / "run-0123456789abcdef");
  std::ofstream(runs / "run-0123456789abcdef" / "tool.exe") << "x";
  fs::create_directories(runs / "kept");
  remove_earlier_sibrel_runs(temp);
  EXPECT_FALSE(fs::exists(runs / "run-0123456789abcdef"));
  EXPECT_TRUE(fs::exists(runs / "kept"));
}

// The temporary folder under a user profile whose name holds what cmd.exe reads in its own
// command line: a path read outside quotes would be cut there and the rest run as a second
// command ("evil", a stand-in on PATH), or have %OS% expanded.
class InstallsUnderAProfileCmdReads : public DownloadsOnWindows, public ::testing::WithParamInterface<std::string> {
 protected:
  InstallsUnderAProfileCmdReads() { temp = record.folder() / platform::path_from_utf8(GetParam()) / "Temp"; }
  StandinPath standins{L"evil", L"msiexec"};
};

TEST_P(InstallsUnderAProfileCmdReads, AnAddOnRunsAsItselfAndNothingElseRuns) {
  const std::string path = stream_sibrel("tool.exe", installer_bytes(), std::nullopt);
  record.exit_with(7);
  auto answer = vemra_sibrel_install(sibrel, "");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().dump(), R"({"exit":7})");
  auto runs = record.runs();  // cmd has ended: a second command would have run by now
  ASSERT_EQ(runs.size(), 1u) << (runs.size() > 1 ? runs[1].program : "");
  EXPECT_EQ(runs[0].program, "tool");
  EXPECT_EQ(runs[0].args, std::vector<std::string>{"/S"});
  EXPECT_FALSE(fs::exists(platform::path_from_utf8(path)));
}

// An .msi add-on is run by msiexec, found by `start` on PATH (the stand-in, not Wine's own),
// with the path intact; its code comes back through /wait, a failure's code as well.
TEST_P(InstallsUnderAProfileCmdReads, AnMsiAddOnGoesToMsiexecWithItsPathIntact) {
  for (int code : {0, 1603}) {
    const std::string path = stream_sibrel("Tool.MSI", "not really an msi", std::nullopt);
    record.exit_with(code);
    auto answer = vemra_sibrel_install(sibrel, "msi");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), json({{"exit", code}}));
    auto runs = record.runs();
    ASSERT_EQ(runs.size(), 1u) << (runs.size() > 1 ? runs[1].program : "");
    EXPECT_EQ(runs[0].program, "msiexec");
    ASSERT_EQ(runs[0].args.size(), 3u);
    EXPECT_EQ(runs[0].args[0], "/i");
    EXPECT_EQ(runs[0].args[2], "/qn");
    // The file as it was run: moved into a run folder of its own beside where it was filled.
    const fs::path run = platform::path_from_utf8(runs[0].args[1]);
    EXPECT_EQ(run.filename(), "Tool.MSI");
    EXPECT_EQ(run.parent_path().parent_path(), platform::path_from_utf8(path).parent_path()) << runs[0].args[1];
    EXPECT_TRUE(platform::path_to_utf8(run.parent_path().filename()).starts_with("run-")) << runs[0].args[1];
    EXPECT_FALSE(fs::exists(platform::path_from_utf8(path)));
    std::error_code ignored;
    fs::remove(record.folder() / "record", ignored);
  }
}

TEST_P(InstallsUnderAProfileCmdReads, AnUpdateStartsAsItself) {
  const std::string bytes = installer_bytes();
  begin_update("Setup.exe", bytes.size());
  ASSERT_TRUE(vemra_update_chunk(update, reference_base64(bytes), {}).ok());
  auto answer = vemra_update_install(update, {.request_exit = [](int) { return true; }});
  ASSERT_TRUE(answer.ok()) << answer.error();
  ASSERT_TRUE(eventually([&] { return !record.runs().empty(); }));
  EXPECT_EQ(record.runs()[0].program, "Setup");
  EXPECT_EQ(record.runs()[0].args, (std::vector<std::string>{"/S", "/UPDATE", "/R"}));
}

INSTANTIATE_TEST_SUITE_P(, InstallsUnderAProfileCmdReads,
                         ::testing::Values("Tom&evil&^x", "Tom & evil", "a(b)c&evil", "x,y;z=w", "p%OS%q",
                                           "50%&evil&%"));

// Windows has no package manager of its own: a ".deb" add-on goes through `start` like the rest.
TEST(SibrelLaunchOnWindows, EveryNameGoesThroughStart) {
  EXPECT_EQ(sibrel_launch("C:\\t\\Tool.DEB").argv,
            (std::vector<std::string>{"cmd", "/C", "start", "", "/wait", "C:\\t\\Tool.DEB", "/S"}));
  EXPECT_TRUE(sibrel_launch("C:\\t\\tool.deb").no_console);
}

}  // namespace
}  // namespace vemra::downloads
