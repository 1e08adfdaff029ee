#include <gtest/gtest.h>

#include <set>

#include "platform/invoke_key.h"
#include "platform/shared_state.h"
#include "platform/url.h"

namespace vemra::platform {
namespace {

TEST(ParseUrl, NormalisesForComparison) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* serialized;
  };
  const Case cases[] = {
      {"https://App.Vemra.Test/app/sundrel?x=1", true, "app.vemra.test", {}, "https://app.vemra.test/app/sundrel?x=1"},
      {"HTTPS://h.test", true, "h.test", {}, "https://h.test/"},
      {"https://h.test:443/a", true, "h.test", {}, "https://h.test/a"},
      {"https://h.test:8443/a", true, "h.test", 8443, "https://h.test:8443/a"},
      {"http://h.test:80/", true, "h.test", {}, "http://h.test/"},
      {"https://h.test:/a", true, "h.test", {}, "https://h.test/a"},
      {"https://h.test:99999/", false, "", {}, ""},
      {"https:///nohost", false, "", {}, ""},
      {"https://", false, "", {}, ""},
      {"not an address", false, "", {}, ""},
      {"/relative/path", false, "", {}, ""},
      {"https://exa mple/", false, "", {}, ""},
      {"https://h.test/%7euser", true, "h.test", {}, "https://h.test/~user"},
      {"https://h.test:x/", false, "", {}, ""},
      {"https://h.test:1x/", false, "", {}, ""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_url(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!parsed) continue;
    EXPECT_EQ(parsed->host.value_or(""), c.host) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
    EXPECT_EQ(parsed->serialized, c.serialized) << c.text;
  }
}

TEST(InvokeKey, IsTwentyCharactersOfZ85) {
  // The reference vector of the Z85 definition.
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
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
