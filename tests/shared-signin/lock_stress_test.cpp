// Many processes take turns on the lock: no update is lost and nobody gives up.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support.h"

using signin_test::Helper;

namespace {

TEST(DeviceLockStress, ThirtyTwoProcessesCountToThirtyTwoHundred) {
  const signin_test::TempDir dir;
  const auto folder = dir.path() / "state";
  const auto counter = dir.path() / "counter";
  signin_test::write_file(counter, "0");
  std::vector<std::unique_ptr<Helper>> helpers;
  for (int i = 0; i < 32; ++i)
    helpers.push_back(std::make_unique<Helper>(
        std::vector<std::string>{"count", folder.string(), counter.string(), "100"}));
  int busy = 0;
  for (auto& helper : helpers) busy += helper->wait() != 0;
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(signin_test::read_file(counter), "3200");
  EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
}

}  // namespace
