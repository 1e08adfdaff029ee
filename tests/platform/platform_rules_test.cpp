/*
 * Checks two rules: invoke keys are 20 characters long and do not repeat over 50 calls, and a
 * shared state keeps the first value registered for a type and refuses a second.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/invoke_key.h"
#include "platform/shared_state.h"

namespace vemra::platform {
namespace {

TEST(InvokeKey, IsTwentyCharactersOfZ85) {
  // The reference vector of the Z85 definition.
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  // Z85 turns each 4 bytes into 5 characters, so these 8 bytes give 10.
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  std::set<std::string> keys;
  for (int i = 0; i < 50; ++i) {
    std::string key = make_invoke_key();
    EXPECT_EQ(key.size(), 20u);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 50u);
}

TEST(SharedState, RegistersEachTypeOnce) {
  struct Slot {
    int value = 0;
  };
  SharedState state;
  EXPECT_FALSE(state.state<Slot>());
  EXPECT_TRUE(state.manage<Slot>(Slot{1}));
  EXPECT_FALSE(state.manage<Slot>(Slot{2}));
  EXPECT_EQ(state.state<Slot>()->value, 1);
}

}  // namespace
}  // namespace vemra::platform
