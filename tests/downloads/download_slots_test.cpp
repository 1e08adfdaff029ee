#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/downloads/download_slots.h"
#include "src/downloads/sibrel_install.h"
#include "src/downloads/update_install.h"
#include "tests/platform/test_folder.h"

namespace vemra::downloads {
namespace {

namespace fs = std::filesystem;
using vemra::testing::read_file;
using vemra::testing::TestFolder;
using vemra::testing::write_file;

struct Event {
  std::string name;
  std::string payload;
};

class DownloadSlotsTest : public ::testing::Test {
 protected:
  EventEmitter recorder(bool accept = true) {
    return [this, accept](std::string_view name, const nlohmann::ordered_json& payload) {
      events.push_back({std::string(name), payload.dump()});
      return accept;
    };
  }
  DownloadState state_of(DownloadSlot& slot) {
    auto guard = slot.lock();
    EXPECT_TRUE(guard.ok());
    return guard.ok() ? guard.value().state() : DownloadState{};
  }

  TestFolder temp;
  UpdateSlot update;
  SibrelSlot sibrel;
  std::vector<Event> events;
};

TEST_F(DownloadSlotsTest, UpdateBeginCreatesTheCleanedFileInItsFolder) {
  auto path = vemra_update_begin(update, temp.path(), "C:\\Users\\me\\Downloads\\My Setup (2).EXE", 4);
  ASSERT_TRUE(path.ok()) << path.error();
  fs::path expected = temp / "vemra-update" / "MySetup2.EXE";
  EXPECT_EQ(path.value(), expected.string());
  EXPECT_TRUE(fs::is_regular_file(expected));
  EXPECT_EQ(fs::file_size(expected), 0u);
  DownloadState state = state_of(update);
  EXPECT_EQ(state.file_path, expected);
  EXPECT_EQ(state.total, 4u);
  EXPECT_EQ(state.received, 0u);

  auto sibrel_path = vemra_sibrel_begin(sibrel, temp.path(), "tool.deb", std::nullopt);
  ASSERT_TRUE(sibrel_path.ok()) << sibrel_path.error();
  EXPECT_EQ(sibrel_path.value(), (temp / "vemra-sibrel" / "tool.deb").string());
  EXPECT_EQ(state_of(sibrel).total, 0u);
  // Only the owner may see into the folders of the shared temporary folder.
  EXPECT_EQ(fs::status(temp / "vemra-update").permissions(), fs::perms::owner_all);
}

TEST_F(DownloadSlotsTest, BeginRefusesBadNamesAndCreatesNothing) {
  EXPECT_EQ(vemra_update_begin(update, temp.path(), "folder/", 1).error(), "bad installer name");
  EXPECT_EQ(vemra_sibrel_begin(sibrel, temp.path(), "readme.txt", 1).error(), "unsupported installer kind");
  EXPECT_FALSE(fs::exists(temp / "vemra-update"));
  EXPECT_FALSE(fs::exists(temp / "vemra-sibrel"));
  EXPECT_FALSE(state_of(update).file_path);
}

TEST_F(DownloadSlotsTest, ChunksAppendAndAnswerTheBytesReceived) {
  ASSERT_TRUE(vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", std::nullopt).ok());
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD").value(), 3);
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "").value(), 3);
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "REVG\r\nRw==").value(), 7);
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD-").error(), "bad base64");
  EXPECT_EQ(read_file(temp / "vemra-sibrel" / "tool.exe"), "ABCDEFG");
  EXPECT_EQ(state_of(sibrel).received, 7u);
}

TEST_F(DownloadSlotsTest, UpdateChunksSendProgressAfterEverySuccessfulChunk) {
  ASSERT_TRUE(vemra_update_begin(update, temp.path(), "setup.exe", 200).ok());
  EXPECT_EQ(vemra_update_chunk(update, "QQ", recorder()).value(), 1);
  EXPECT_EQ(vemra_update_chunk(update, "", recorder()).value(), 1);
  EXPECT_EQ(vemra_update_chunk(update, "*", recorder()).error(), "bad base64");
  // A refused event does not fail the chunk.
  EXPECT_EQ(vemra_update_chunk(update, "QUJD", recorder(false)).value(), 4);
  ASSERT_EQ(events.size(), 3u);
  for (const Event& event : events) EXPECT_EQ(event.name, "vemra://update-progress");
  EXPECT_EQ(events[0].payload, R"({"received":1,"total":200,"percent":1})");
  EXPECT_EQ(events[1].payload, R"({"received":1,"total":200,"percent":1})");
  EXPECT_EQ(events[2].payload, R"({"received":4,"total":200,"percent":2})");

  ASSERT_TRUE(vemra_update_begin(update, temp.path(), "setup.exe", std::nullopt).ok());
  EXPECT_EQ(vemra_update_chunk(update, "QUJD", recorder()).value(), 3);
  EXPECT_EQ(events.back().payload, R"({"received":3,"total":0,"percent":-1})");
}

TEST_F(DownloadSlotsTest, ProgressIsSentWithTheLockReleased) {
  ASSERT_TRUE(vemra_update_begin(update, temp.path(), "setup.exe", std::nullopt).ok());
  bool locked_in_emitter = false;
  auto emit = [&](std::string_view, const nlohmann::ordered_json&) {
    // Would never return if the chunk still held the lock.
    locked_in_emitter = update.lock().ok();
    return true;
  };
  ASSERT_TRUE(vemra_update_chunk(update, "QUJD", emit).ok());
  EXPECT_TRUE(locked_in_emitter);
}

TEST(UpdatePercent, Rule) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t received, total;
    std::int32_t percent;
  };
  for (const Case& c : std::vector<Case>{{0, 0, -1},
                                         {5, 0, -1},
                                         {0, 200, 0},
                                         {1, 200, 1},
                                         {1, 400, 0},
                                         {3, 400, 1},
                                         {1, 8, 13},
                                         {1, 3, 33},
                                         {2, 3, 67},
                                         {199, 200, 100},
                                         {200, 200, 100},
                                         {300, 200, 100},
                                         {kMax, 1, 100},
                                         {kMax / 2, kMax, 50}}) {
    EXPECT_EQ(update_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
  }
}

TEST_F(DownloadSlotsTest, ChunkWithoutADownloadInProgress) {
  EXPECT_EQ(vemra_update_chunk(update, "QUJD", recorder()).error(), "no download in progress");
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD").error(), "no download in progress");
  // Bad base64 is found first, whatever the slot holds.
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD_").error(), "bad base64");
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(vemra_sibrel_begin(sibrel, temp.path(), "tool.msi", 3).ok());
  ASSERT_TRUE(vemra_sibrel_cancel(sibrel).ok());
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD").error(), "no download in progress");

  ASSERT_TRUE(vemra_sibrel_begin(sibrel, temp.path(), "tool.msi", 3).ok());
  ASSERT_TRUE(vemra_sibrel_chunk(sibrel, "QUJD").ok());
  TestFolder no_programs;
  vemra::testing::PathFirst path(no_programs.path(), true);
  (void)vemra_sibrel_install(sibrel, "");  // whatever the installer does, the slot is emptied
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD").error(), "no download in progress");
}

TEST_F(DownloadSlotsTest, CancelRemovesTheFileAndResetsTheCounters) {
  auto cancelled = vemra_sibrel_cancel(sibrel);
  ASSERT_TRUE(cancelled.ok());
  EXPECT_TRUE(cancelled.value().is_null());
  EXPECT_EQ(state_of(sibrel).received, 0u);

  auto path = vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", 10);
  ASSERT_TRUE(vemra_sibrel_chunk(sibrel, "QUJD").ok());
  ASSERT_TRUE(vemra_sibrel_cancel(sibrel).value().is_null());
  EXPECT_FALSE(fs::exists(path.value()));
  DownloadState state = state_of(sibrel);
  EXPECT_FALSE(state.file_path);
  EXPECT_EQ(state.total, 0u);
  EXPECT_EQ(state.received, 0u);
}

TEST_F(DownloadSlotsTest, SecondBeginStartsAfresh) {
  auto first = vemra_update_begin(update, temp.path(), "setup.exe", 10);
  ASSERT_TRUE(vemra_update_chunk(update, "QUJD", recorder()).ok());
  auto again = vemra_update_begin(update, temp.path(), "setup.exe", 20);
  EXPECT_EQ(again.value(), first.value());
  EXPECT_EQ(fs::file_size(first.value().get<std::string>()), 0u);
  EXPECT_EQ(state_of(update).received, 0u);
  EXPECT_EQ(state_of(update).total, 20u);

  ASSERT_TRUE(vemra_update_chunk(update, "QUJD", recorder()).ok());
  auto other = vemra_update_begin(update, temp.path(), "other.msi", std::nullopt);
  // The first file is forgotten, not removed.
  EXPECT_EQ(read_file(first.value().get<std::string>()), "ABC");
  EXPECT_EQ(state_of(update).file_path, fs::path(other.value().get<std::string>()));
  EXPECT_EQ(state_of(update).total, 0u);
}

// A running installer or an opener still reading holds the old file: a begin of the same name
// puts a new file in its place and never empties the one held.
TEST_F(DownloadSlotsTest, ABeginOverAFileInUseLeavesItsHoldersTheirBytes) {
  for (DownloadSlot* slot : std::vector<DownloadSlot*>{&update, &sibrel}) {
    auto begin = [&] {
      return slot == &update ? vemra_update_begin(update, temp.path(), "tool.deb", std::nullopt)
                             : vemra_sibrel_begin(sibrel, temp.path(), "tool.deb", std::nullopt);
    };
    auto chunk = [&](std::string_view data) {
      return slot == &update ? vemra_update_chunk(update, data, recorder()) : vemra_sibrel_chunk(sibrel, data);
    };
    auto first = begin();
    ASSERT_TRUE(chunk("QUJD").ok());
    const std::string path = first.value().get<std::string>();
    std::ifstream holder(path, std::ios::binary);
    auto again = begin();
    EXPECT_EQ(again.value(), first.value());
    EXPECT_EQ(fs::file_size(path), 0u);
    std::string held((std::istreambuf_iterator<char>(holder)), std::istreambuf_iterator<char>());
    EXPECT_EQ(held, "ABC");
    ASSERT_TRUE(chunk("REVG").ok());
    EXPECT_EQ(read_file(path), "DEF");
    EXPECT_EQ(state_of(*slot).received, 3u);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1);
  }
}

TEST_F(DownloadSlotsTest, ChunkToAFileRemovedBehindTheSlotsBack) {
  auto path = vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", std::nullopt);
  ASSERT_TRUE(vemra_sibrel_chunk(sibrel, "QUJD").ok());
  fs::remove(path.value().get<std::string>());
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "REVG").error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(path.value().get<std::string>()));  // append never creates it
  DownloadState state = state_of(sibrel);
  EXPECT_TRUE(state.file_path);
  EXPECT_EQ(state.received, 3u);
}

TEST_F(DownloadSlotsTest, BeginPassesOnTheOsTextOfCreationFailures) {
  vemra::testing::write_file(temp / "plain-file", "");
  EXPECT_EQ(vemra_update_begin(update, temp / "plain-file", "setup.exe", 1).error(),
            "Not a directory (os error 20)");
  // A directory where the installer file should be.
  fs::create_directories(temp / "vemra-sibrel" / "tool.exe");
  EXPECT_EQ(vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", 1).error(),
            "Is a directory (os error 21)");
  EXPECT_FALSE(state_of(update).file_path);
  EXPECT_FALSE(state_of(sibrel).file_path);
}

TEST_F(DownloadSlotsTest, SlotFoldersMustBeTheShellsOwn) {
  // A folder planted in the shared temporary folder through a link is refused...
  fs::create_directories(temp / "elsewhere");
  fs::create_directory_symlink(temp / "elsewhere", temp / "vemra-update");
  EXPECT_EQ(vemra_update_begin(update, temp.path(), "setup.exe", 1).error(),
            "Not a directory (os error 20)");
  EXPECT_TRUE(fs::is_empty(temp / "elsewhere"));

  // ...an own folder left open to others is closed again...
  fs::create_directories(temp / "vemra-sibrel");
  fs::permissions(temp / "vemra-sibrel", fs::perms::all);
  ASSERT_TRUE(vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", 1).ok());
  EXPECT_EQ(fs::status(temp / "vemra-sibrel").permissions(), fs::perms::owner_all);

  // ...and another user's folder is refused.
  if (::geteuid() != 0) GTEST_SKIP() << "changing a folder's owner needs root";
  TestFolder other_root;
  fs::create_directories(other_root / "vemra-update");
  ASSERT_EQ(::chown((other_root / "vemra-update").c_str(), 65534, 65534), 0);
  EXPECT_EQ(vemra_update_begin(update, other_root.path(), "setup.exe", 1).error(),
            "Permission denied (os error 13)");
  EXPECT_FALSE(fs::exists(other_root / "vemra-update" / "setup.exe"));
}

// A folder others could write to may already hold what they planted: once it holds anything it
// is refused, and nothing in it is touched.
TEST_F(DownloadSlotsTest, AFolderOpenToOthersThatHoldsAnythingIsRefused) {
  fs::create_directories(temp / "vemra-update");
  write_file(temp / "vemra-update" / "setup.exe", "planted");
  fs::permissions(temp / "vemra-update", fs::perms::all);
  EXPECT_EQ(vemra_update_begin(update, temp.path(), "setup.exe", 1).error(), "Permission denied (os error 13)");
  EXPECT_EQ(read_file(temp / "vemra-update" / "setup.exe"), "planted");
  EXPECT_EQ(fs::status(temp / "vemra-update").permissions(), fs::perms::all);
  EXPECT_FALSE(state_of(update).file_path);
}

// Begin checked the folder; a folder swapped for a link afterwards is never written through.
TEST_F(DownloadSlotsTest, ChunksGoToTheFolderBeginChecked) {
  auto path = vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", std::nullopt);
  ASSERT_TRUE(path.ok()) << path.error();
  ASSERT_TRUE(vemra_sibrel_chunk(sibrel, "QUJD").ok());
  fs::create_directories(temp / "elsewhere");
  write_file(temp / "elsewhere" / "tool.exe", "");
  fs::rename(temp / "vemra-sibrel", temp / "moved");
  fs::create_directory_symlink(temp / "elsewhere", temp / "vemra-sibrel");

  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "REVG").value(), 6);
  EXPECT_EQ(read_file(temp / "elsewhere" / "tool.exe"), "");
  EXPECT_EQ(read_file(temp / "moved" / "tool.exe"), "ABCDEF");
  // Nor is the file removed through it.
  EXPECT_TRUE(vemra_sibrel_cancel(sibrel).ok());
  EXPECT_TRUE(fs::exists(temp / "elsewhere" / "tool.exe"));
  EXPECT_FALSE(fs::exists(temp / "moved" / "tool.exe"));
}

TEST_F(DownloadSlotsTest, AHolderThatThrowsPoisonsItsSlotOnly) {
  auto path = vemra_sibrel_begin(sibrel, temp.path(), "tool.exe", std::nullopt);
  ASSERT_TRUE(vemra_sibrel_chunk(sibrel, "QUJD").ok());
  ASSERT_TRUE(vemra_update_begin(update, temp.path(), "setup.exe", std::nullopt).ok());
  EXPECT_THROW(
      {
        auto guard = sibrel.lock();
        ASSERT_TRUE(guard.ok());
        guard.value()->received = 999;  // half-changed when the holder fails
        throw std::runtime_error("holder failed");
      },
      std::runtime_error);
  EXPECT_TRUE(sibrel.poisoned());
  EXPECT_FALSE(update.poisoned());

  const std::string poisoned = "state poisoned";
  EXPECT_EQ(vemra_sibrel_chunk(sibrel, "QUJD").error(), poisoned);
  EXPECT_EQ(vemra_sibrel_cancel(sibrel).error(), poisoned);
  EXPECT_EQ(vemra_sibrel_install(sibrel, "").error(), poisoned);
  EXPECT_EQ(sibrel.lock().error(), poisoned);
  // Begin creates its file before it finds the lock poisoned; the file stays.
  EXPECT_EQ(vemra_sibrel_begin(sibrel, temp.path(), "next.exe", 1).error(), poisoned);
  EXPECT_TRUE(fs::exists(temp / "vemra-sibrel" / "next.exe"));
  EXPECT_EQ(read_file(path.value().get<std::string>()), "ABC");

  EXPECT_EQ(vemra_update_chunk(update, "QUJD", recorder()).value(), 3);

  EXPECT_THROW(
      {
        auto guard = update.lock();
        throw std::runtime_error("holder failed");
      },
      std::runtime_error);
  EXPECT_EQ(vemra_update_begin(update, temp.path(), "setup.exe", 1).error(), poisoned);
  EXPECT_EQ(vemra_update_chunk(update, "QUJD", recorder()).error(), poisoned);
  EXPECT_EQ(vemra_update_install(update, {.request_exit = [](int) { return true; }}).error(), poisoned);
  EXPECT_EQ(events.size(), 1u);
}

// Locks taken while another exception unwinds are not failures of their holder.
struct LocksOnTheWayOut {
  DownloadSlot& slot;
  ~LocksOnTheWayOut() {
    auto guard = slot.lock();
    EXPECT_TRUE(guard.ok());
  }
};

TEST_F(DownloadSlotsTest, AHolderThatReturnsNormallyDoesNotPoison) {
  {
    auto guard = update.lock();
    ASSERT_TRUE(guard.ok());
    auto moved = std::move(guard.value());
  }
  EXPECT_THROW(
      {
        LocksOnTheWayOut holder{update};
        throw std::runtime_error("someone else's failure");
      },
      std::runtime_error);
  EXPECT_FALSE(update.poisoned());
  EXPECT_TRUE(vemra_update_begin(update, temp.path(), "setup.exe", 1).ok());
}

TEST(PathText, KeepsUtf8AndReplacesTheRest) {
  EXPECT_EQ(path_text("/tmp/vemra-update/setup.exe"), "/tmp/vemra-update/setup.exe");
  EXPECT_EQ(path_text("/tmp/\xd9\x85\xd9\x86/a.exe"), "/tmp/\xd9\x85\xd9\x86/a.exe");
  EXPECT_EQ(path_text("/tmp/\xf0\x9f\x98\x80"), "/tmp/\xf0\x9f\x98\x80");
  EXPECT_EQ(path_text("/tmp/\xff/a"), "/tmp/\xef\xbf\xbd/a");
  EXPECT_EQ(path_text("/tmp/\xc3"), "/tmp/\xef\xbf\xbd");
  EXPECT_EQ(path_text("/\xc0\xaf"), "/\xef\xbf\xbd\xef\xbf\xbd");  // overlong '/'
  EXPECT_EQ(path_text("/\xed\xa0\x80"), "/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // surrogate
}

}  // namespace
}  // namespace vemra::downloads
