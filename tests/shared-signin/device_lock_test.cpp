// The device lock between this process and helper processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "shared-signin/device_lock.h"
#include "support.h"

using namespace vemra::shared_signin;
using namespace std::chrono_literals;
using signin_test::Helper;
using signin_test::TempDir;

namespace {

class DeviceLockTest : public testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path folder = dir.path() / "state" / "nested";
  std::filesystem::path lock_file = folder / "device.lock";

  // A lock file as a holder would leave it, aged as asked.
  void leave_lock(std::chrono::milliseconds age) {
    std::filesystem::create_directories(folder);
    signin_test::write_file(lock_file, "99999");
    signin_test::age_file(lock_file, age);
  }
};

TEST_F(DeviceLockTest, CreatesFolderAndWritesPid) {
  auto lock = acquire_device_lock(folder, 0s);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock.value().held());
  EXPECT_EQ(lock.value().path(), lock_file);
  EXPECT_EQ(signin_test::read_file(lock_file), std::to_string(::getpid()));
  release_device_lock(lock.value());
  EXPECT_FALSE(lock.value().held());
  EXPECT_FALSE(std::filesystem::exists(lock_file));
}

TEST_F(DeviceLockTest, NotReentrant) {
  auto first = acquire_device_lock(folder, 0s);
  ASSERT_TRUE(first);
  auto second = acquire_device_lock(folder, 100ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, LockError::Busy);
  release_device_lock(first.value());
}

TEST_F(DeviceLockTest, ExclusiveAcrossProcesses) {
  Helper holder({"hold", folder.string(), "1500"});
  ASSERT_EQ(holder.read_line(), "held");
  const auto busy = acquire_device_lock(folder, 200ms);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().kind, LockError::Busy);
  // Once the holder lets go, a waiter gets the lock within its wait.
  auto lock = acquire_device_lock(folder, 10s);
  ASSERT_TRUE(lock);
  EXPECT_EQ(holder.wait(), 0);
  release_device_lock(lock.value());
}

TEST_F(DeviceLockTest, HeldLockGivesBusyAfterTheWait) {
  Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  const auto started = std::chrono::steady_clock::now();
  const auto lock = acquire_device_lock(folder, 3s);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Busy);
  EXPECT_GE(waited, 3s);  // it waited out the whole wait before giving up
  EXPECT_TRUE(std::filesystem::exists(lock_file));
}

TEST_F(DeviceLockTest, StaleLockTakenAtOnce) {
  leave_lock(21s);
  // A wait of zero makes exactly one round: the stale file goes, the lock is taken.
  auto lock = acquire_device_lock(folder, 0s);
  ASSERT_TRUE(lock);
  EXPECT_EQ(signin_test::read_file(lock_file), std::to_string(::getpid()));
  release_device_lock(lock.value());
}

TEST_F(DeviceLockTest, YoungLockIsWaitedOn) {
  leave_lock(19s);
  const auto busy = acquire_device_lock(folder, 0s);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().kind, LockError::Busy);
  EXPECT_EQ(signin_test::read_file(lock_file), "99999");
  // Within a 3 s wait the file passes 20 s and is taken then.
  auto lock = acquire_device_lock(folder, 3s);
  ASSERT_TRUE(lock);
  EXPECT_EQ(signin_test::read_file(lock_file), std::to_string(::getpid()));
  release_device_lock(lock.value());
}

TEST_F(DeviceLockTest, FutureLockIsNeverStale) {
  leave_lock(-3600s);
  const auto lock = acquire_device_lock(folder, 100ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Busy);
  EXPECT_EQ(signin_test::read_file(lock_file), "99999");
}

TEST_F(DeviceLockTest, KilledHolderLeavesLockTakenOnceStale) {
  Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  const std::string holder_pid = std::to_string(holder.pid());
  holder.kill_hard();
  ASSERT_EQ(signin_test::read_file(lock_file), holder_pid);
  ASSERT_FALSE(acquire_device_lock(folder, 0s));
  signin_test::age_file(lock_file, 21s);  // instead of waiting 20 s
  auto lock = acquire_device_lock(folder, 0s);
  ASSERT_TRUE(lock);
  release_device_lock(lock.value());
}

TEST_F(DeviceLockTest, ReleasingTwiceLeavesAnotherHoldersLock) {
  auto lock = acquire_device_lock(folder, 0s);
  ASSERT_TRUE(lock);
  release_device_lock(lock.value());
  Helper other({"hold-forever", folder.string()});
  ASSERT_EQ(other.read_line(), "held");
  release_device_lock(lock.value());
  EXPECT_EQ(signin_test::read_file(lock_file), std::to_string(other.pid()));
}

TEST_F(DeviceLockTest, GuardReleasesWhenDroppedAndMovedFromGuardDoesNot) {
  {
    auto lock = acquire_device_lock(folder, 0s);
    ASSERT_TRUE(lock);
    DeviceLock moved = std::move(lock.value());
    EXPECT_FALSE(lock.value().held());
    EXPECT_TRUE(moved.held());
  }
  EXPECT_FALSE(std::filesystem::exists(lock_file));
}

TEST_F(DeviceLockTest, FolderThatCannotBeMadeIsIo) {
  signin_test::write_file(dir.path() / "file", "x");
  const auto lock = acquire_device_lock(dir.path() / "file" / "state", 1s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
  EXPECT_FALSE(lock.error().text.empty());
}

TEST_F(DeviceLockTest, LockFileThatCannotBeCreatedIsIo) {
  // A folder that exists but takes no new files, even from root.
  const auto lock = acquire_device_lock("/proc/self", 1s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Io);
  EXPECT_FALSE(lock.error().text.empty());
}

}  // namespace
