// The state folder in a shared temporary folder: what another local user could put there
// first must neither be written through nor hang or flood a reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "shared-signin/device_lock.h"
#include "shared-signin/state_folder.h"
#include "support.h"

using namespace vemra::shared_signin;
using namespace std::chrono_literals;
using signin_test::TempDir;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// Gives each test its own temporary folder. The state folder and the victim are only paths at
// first; a test creates what it needs, so the library can also be seen creating the folder itself.
class Hardening : public testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path folder = dir.path() / "vemra-signin-test";
  std::filesystem::path target = dir.path() / "victim";

  void make_folder(mode_t mode = 0700) {
    ASSERT_EQ(::mkdir(folder.c_str(), mode), 0);
    // mkdir's mode is cut by the umask; chmod sets the exact bits.
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
  }
};

TEST_F(Hardening, NewFolderIsPrivate) {
  write_signed_out_at(folder, 5);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(read_signed_out_at(folder), 5);
}

// The victim holds a valid number, so following the link would give 12345 rather than 0. The write
// of 99 must leave that text untouched as well.
TEST_F(Hardening, LinkAtTheStampIsNeitherReadNorWrittenThrough) {
  make_folder();
  signin_test::write_file(target, "12345");
  std::filesystem::create_symlink(target, folder / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(folder), 0);
  write_signed_out_at(folder, 99);
  EXPECT_EQ(signin_test::read_file(target), "12345");
}

// /dev/zero has no end, so a reader that waits for one would not return. A FIFO blocks a plain
// open until the other side is opened, for reading and writing alike, so both directions are tried
// within one time limit.
TEST_F(Hardening, DevicesAndFifosReadAsZeroAtOnce) {
  make_folder();
  std::filesystem::create_symlink("/dev/zero", folder / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(folder), 0);
  std::filesystem::remove(folder / "signed-out-at");
  ASSERT_EQ(::mkfifo((folder / "signed-out-at").c_str(), 0600), 0);
  // A FIFO with no writer would block a plain open; the reader must come back at once.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(read_signed_out_at(folder), 0);
  write_signed_out_at(folder, 7);  // no reader: neither hangs
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

// The first text is exactly kMaxStampBytes long and reads as 42. The second is one byte longer: a
// reader that cut it at the limit would see spaces and "4" and answer 4, so the expected 0 shows
// that an overlong stamp is refused whole, not shortened.
TEST_F(Hardening, StampReadIsBounded) {
  make_folder();
  signin_test::write_file(folder / "signed-out-at", std::string(kMaxStampBytes - 2, ' ') + "42");
  EXPECT_EQ(read_signed_out_at(folder), 42);
  signin_test::write_file(folder / "signed-out-at", std::string(kMaxStampBytes - 1, ' ') + "42");
  EXPECT_EQ(read_signed_out_at(folder), 0);
  signin_test::write_file(folder / "signed-out-at", std::string(1 << 20, '1'));
  EXPECT_EQ(read_signed_out_at(folder), 0);
}

// A real stamp with white space of any length a writer might leave around it still reads.
TEST_F(Hardening, WhiteSpaceAroundAStampReads) {
  make_folder();
  signin_test::write_file(folder / "signed-out-at", "9999999999999" + std::string(62, ' '));
  EXPECT_EQ(read_signed_out_at(folder), 9999999999999);
  // 1000 + 3 + 2000 = 3003 bytes, so this also needs kMaxStampBytes to be at least that large.
  signin_test::write_file(folder / "signed-out-at", std::string(1000, '\n') + "+42" + std::string(2000, '\t'));
  EXPECT_EQ(read_signed_out_at(folder), 42);
}

// "folder/" names the same folder as "folder": the same rules hold for either spelling.
class TrailingSeparator : public Hardening {
 protected:
  std::filesystem::path slashed() const { return folder.string() + "//"; }
};

// The umask belongs to the whole process, so it is put back before the first assertion that could
// leave the test early. A folder made with mode 0777 under 002 would end as 0775, which the check
// for 0700 catches.
TEST_F(TrailingSeparator, ANewFolderIsPrivateUnderAnyUmask) {
  const mode_t old = ::umask(002);
  const auto lock = acquire_device_lock(slashed(), 0s);
  ::umask(old);
  ASSERT_TRUE(lock) << lock.error().text;
  struct stat st;
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The system resolves a link when its path ends in a separator, so checking "folder//" as spelled
// would examine the target. The target is a real folder with mode 0700, which leaves the link
// itself as the reason for the refusal.
TEST_F(TrailingSeparator, ALinkThereIsRefusedAndNothingIsWrittenThrough) {
  std::filesystem::create_directory(target);
  ::chmod(target.c_str(), 0700);
  std::filesystem::create_directory_symlink(target, folder);
  const auto lock = acquire_device_lock(slashed(), 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
  write_signed_out_at(slashed(), 99);
  EXPECT_TRUE(std::filesystem::is_empty(target));
}

// The lock is dropped by leaving the scope, without an explicit release. Taking it again under the
// plain spelling shows that both spellings use the same device.lock.
TEST_F(TrailingSeparator, TheLockIsReleased) {
  {
    const auto lock = acquire_device_lock(slashed(), 0s);
    ASSERT_TRUE(lock) << lock.error().text;
    EXPECT_TRUE(std::filesystem::exists(folder / "device.lock"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
  EXPECT_TRUE(acquire_device_lock(folder, 0s));
}

// The link dangles, since the victim was not created. Opening it with plain creation would make
// the victim, so its absence at the end shows the link was not followed. The result is Busy after
// the wait, unlike a refused folder, which gives Io.
TEST_F(Hardening, LinkAtTheLockIsAHeldLockNeverFollowed) {
  make_folder();
  std::filesystem::create_symlink(target, folder / "device.lock");
  const auto lock = acquire_device_lock(folder, 100ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Busy);
  EXPECT_FALSE(std::filesystem::exists(target));
}

// One way to make a folder the library must refuse. make receives the path to create and a private
// folder elsewhere that a link can point to.
struct RefusedFolder {
  const char* name;
  std::function<void(const std::filesystem::path& folder, const std::filesystem::path& elsewhere)> make;
  bool needs_root;
};

class RefusedFolders : public testing::TestWithParam<RefusedFolder> {};

TEST_P(RefusedFolders, LockFailsStampReadsZeroAndNothingIsWritten) {
  const RefusedFolder& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  TempDir dir;
  const auto folder = dir.path() / "state";
  const auto elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  c.make(folder, elsewhere);
  // Written after make, and through the link in the link case, so a valid 42 is there to be found.
  // Reading 0 below therefore comes from refusing the folder, not from a missing stamp.
  signin_test::write_file(folder / "signed-out-at", "42");
  const auto lock = acquire_device_lock(folder, 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
  EXPECT_FALSE(lock.error().text.empty());
  EXPECT_EQ(read_signed_out_at(folder), 0);
  write_signed_out_at(folder, 99);
  EXPECT_EQ(signin_test::read_file(folder / "signed-out-at"), "42");
  EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
}

// The folders made here have one fault each: owner, write access for everyone, write access for
// the group, or being a link. The sticky bit in 01777 does not make a shared folder acceptable.
// Modes are set with chmod, as the umask would otherwise remove write bits.
INSTANTIATE_TEST_SUITE_P(
    Hardening, RefusedFolders,
    testing::Values(
        RefusedFolder{"another_users_folder",
                      [](const auto& folder, const auto&) {
                        std::filesystem::create_directory(folder);
                        ::chmod(folder.c_str(), 0700);
                        ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
                      },
                      true},
        RefusedFolder{"writable_by_everyone",
                      [](const auto& folder, const auto&) {
                        std::filesystem::create_directory(folder);
                        ::chmod(folder.c_str(), 01777);
                      },
                      false},
        RefusedFolder{"writable_by_the_group",
                      [](const auto& folder, const auto&) {
                        std::filesystem::create_directory(folder);
                        ::chmod(folder.c_str(), 0770);
                      },
                      false},
        RefusedFolder{"link_to_a_private_folder",
                      [](const auto& folder, const auto& elsewhere) {
                        std::filesystem::create_directory_symlink(elsewhere, folder);
                      },
                      false}),
    [](const testing::TestParamInfo<RefusedFolder>& info) { return std::string(info.param.name); });

// A holder whose lock was taken over must not delete the new holder's file. After the release the
// first lock counts as not held, yet the file still names the taker's process and a further
// attempt fails.
TEST_F(Hardening, ReleaseLeavesALockTakenOverAsStale) {
  auto first = acquire_device_lock(folder, 0s);
  ASSERT_TRUE(first);
  signin_test::age_file(folder / "device.lock", 21s);
  // Another process finds the old holder's lock stale and takes it over.
  signin_test::Helper taker({"hold-forever", folder.string()});
  // Waits for the helper's report, so the takeover is complete before the old lock is released.
  ASSERT_EQ(taker.read_line(), "held");
  release_device_lock(first.value());
  EXPECT_FALSE(first.value().held());
  EXPECT_EQ(signin_test::read_file(folder / "device.lock"), std::to_string(taker.pid()));
  EXPECT_FALSE(acquire_device_lock(folder, 0s));
}

}  // namespace
