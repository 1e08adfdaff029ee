// The state folder on Windows: where it is, the stamp, and the folder refused when it is not a
// real folder.
#include <windows.h>

#include <gtest/gtest.h>

#include "shared-signin/device_lock.h"
#include "shared-signin/state_folder.h"
#include "support.h"
#include "text_win32.h"

using namespace vemra::shared_signin;
using namespace std::chrono_literals;
using signin_test::ScopedEnv;
using signin_test::TempDir;

namespace {

// With all three variables unset, the name is the one for a missing home. GetTempPathW returns a
// path ending in a backslash, and joining with "/" adds no second one.
TEST(StateFolder, WithoutHomeItIsTheFixedNameInTheUsersTemporaryFolder) {
  const ScopedEnv chosen("VEMRA_SIGNIN_DIR", std::nullopt);
  const ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  const ScopedEnv home("HOME", std::nullopt);
  wchar_t temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  EXPECT_EQ(signin_dir(), std::filesystem::path(temp) / "vemra-signin-84222325");
}

TEST(StateFolder, ChosenFolderWinsWithoutTrailingSeparators) {
  const ScopedEnv home("HOME", "/root");
  // Covers no separator, one, and a mixed pair, since Windows accepts both kinds.
  for (const char* given : {"C:\\chosen\\state", "C:\\chosen\\state\\", "C:\\chosen\\state/\\"}) {
    const ScopedEnv chosen("VEMRA_SIGNIN_DIR", given);
    EXPECT_EQ(signin_dir(), std::filesystem::path("C:\\chosen\\state")) << given;
  }
  // The root must keep its backslash: "C:" alone means the current folder on that drive.
  const ScopedEnv root("VEMRA_SIGNIN_DIR", "C:\\");
  EXPECT_EQ(signin_dir(), std::filesystem::path("C:\\"));
}

// The second attempt comes from the same process under the other spelling and must fail at once,
// so a lock also excludes its own process. The path is compared without the extra separator.
TEST(StateFolder, ATrailingSeparatorNamesTheSameLock) {
  const TempDir dir;
  const auto folder = dir.path() / "state";
  auto lock = acquire_device_lock(folder.wstring() + L"\\", 0s);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock.value().path(), folder / "device.lock");
  EXPECT_FALSE(acquire_device_lock(folder, 0s));
  release_device_lock(lock.value());
  EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
}

TEST(StateFolder, StampIsWrittenWholeAndReadBack) {
  const TempDir dir;
  const auto folder = dir.path() / "state";
  // The folder does not exist yet, and reading gives 0; the write that follows creates it.
  EXPECT_EQ(read_signed_out_at(folder), 0);
  write_signed_out_at(folder, 1767225600123);
  EXPECT_EQ(signin_test::read_file(folder / "signed-out-at"), "1767225600123");
  write_signed_out_at(folder, 42);  // shorter: nothing of the old one is left
  EXPECT_EQ(signin_test::read_file(folder / "signed-out-at"), "42");
  EXPECT_EQ(read_signed_out_at(folder), 42);
  signin_test::write_file(folder / "signed-out-at", " +17\n");
  EXPECT_EQ(read_signed_out_at(folder), 17);
  signin_test::write_file(folder / "signed-out-at", std::string(kMaxStampBytes + 1, '1'));
  EXPECT_EQ(read_signed_out_at(folder), 0);
}

// The write must give up quietly and must not replace the folder with a file.
TEST(StateFolder, AFolderInTheStampsPlaceReadsAsNone) {
  const TempDir dir;
  std::filesystem::create_directories(dir.path() / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  write_signed_out_at(dir.path(), 5);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "signed-out-at"));
}

// The stamp reads as 0, while the lock reports the refusal as Io, not as Busy.
TEST(StateFolder, AFileInTheFoldersPlaceIsRefused) {
  const TempDir dir;
  signin_test::write_file(dir.path() / "state", "x");
  EXPECT_EQ(read_signed_out_at(dir.path() / "state"), 0);
  const auto lock = acquire_device_lock(dir.path() / "state", 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
}

// A parent that cannot be made answers the system's text for the folder's creation, not the C
// runtime's message std::filesystem gives for it.
TEST(StateFolder, AFileInAParentsPlaceAnswersTheSystemsText) {
  // "below" would have to be created inside a regular file, so creation fails before "state" is
  // reached.
  const TempDir dir;
  signin_test::write_file(dir.path() / "file", "x");
  const auto lock = acquire_device_lock(dir.path() / "file" / "below" / "state", 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
  EXPECT_EQ(lock.error().text, win32::error_text(ERROR_PATH_NOT_FOUND));
}

// The stamp of 7 is written through the real path first. Reading 7 there and 0 through the link
// shows that the link is the cause, not a missing stamp.
TEST(StateFolder, ALinkInTheFoldersPlaceIsRefused) {
  const TempDir dir;
  const auto real = dir.path() / "real";
  std::filesystem::create_directories(real);
  write_signed_out_at(real, 7);
  const auto link = dir.path() / "link";
  // Wine answers success and makes nothing.
  const bool made = CreateSymbolicLinkW(link.c_str(), real.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  // The attributes show whether a link is really there. INVALID_FILE_ATTRIBUTES has all its bits
  // set, so it must be ruled out before the reparse bit is tested.
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "no symbolic links on this system";
  EXPECT_EQ(read_signed_out_at(real), 7);
  EXPECT_EQ(read_signed_out_at(link), 0);
  const auto lock = acquire_device_lock(link, 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
  EXPECT_FALSE(std::filesystem::exists(real / "device.lock"));
}

}  // namespace
