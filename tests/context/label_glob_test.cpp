// Window-label globs: whole label, case-sensitive, "*" for any run.
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "context/label_glob.h"

namespace vemra::context {
namespace {

struct GlobCase {
  std::string_view pattern, label;
  bool matches;
};

void expect_globs(std::span<const GlobCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.label));
    EXPECT_EQ(LabelGlob(std::string(c.pattern)).matches(c.label), c.matches);
  }
}

TEST(LabelGlob, TheShellsWindowPatterns) {
  const GlobCase cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "MAIN", false},
      {"main", "xmain", false},
      {"main", "mainx", false},
      {"main", " main", false},
      {"main", "mai", false},
      {"main", "", false},
      {"private-*", "private-", true},
      {"private-*", "private-window", true},
      {"private-*", "private-*", true},
      {"private-*", "private", false},
      {"private-*", "Private-window", false},
      {"private-*", "xprivate-window", false},
      {"vemra-battle-*", "vemra-battle-", true},
      {"vemra-battle-*", "vemra-battle-42", true},
      {"vemra-battle-*", "vemra-battle", false},
      {"vemra-battle-*", "Vemra-battle-42", false},
      {"vemra-battle-*", "vemra-game", false},
      {"private-*", "vemra-game", false},
      {"main", "vemra-game", false},
  };
  expect_globs(cases);
}

TEST(LabelGlob, StarsAnywhereAndOtherCharactersLiteral) {
  const GlobCase cases[] = {
      {"*", "", true},
      {"*", "anything at all", true},
      {"**", "x", true},
      {"", "", true},
      {"", "x", false},
      {"*main", "main", true},
      {"*main", "the-main", true},
      {"*main", "main-", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "a-b-c", true},
      {"a*b*c", "acb", false},
      {"a*b*c", "ab", false},
      {"a*b*c", "abcbc", true},
      {"*a*", "bab", true},
      {"*a*", "bbb", false},
      {"a*a", "a", false},
      {"a*a", "aa", true},
      {"ab*ba", "aba", false},
      {"x*yy*yz", "xyyz", false},
      {"x*yy*yz", "xyyyz", true},
      {"x*yy*yz", "xyyyyz", true},
      {"a?c", "abc", false},
      {"a?c", "a?c", true},
      {"[ab]", "a", false},
      {"[ab]", "[ab]", true},
      {"a.c", "abc", false},
  };
  expect_globs(cases);
}

TEST(LabelGlob, HostFormIgnoresAsciiCaseOnly) {
  const LabelGlob glob("*.vemra.test");
  EXPECT_EQ(glob.text(), "*.vemra.test");
  EXPECT_TRUE(glob.matches_ignoring_ascii_case("APP.Vemra.TEST"));
  EXPECT_FALSE(glob.matches("APP.Vemra.TEST"));
  EXPECT_FALSE(glob.matches_ignoring_ascii_case("vemra.test"));
  EXPECT_FALSE(glob.matches_ignoring_ascii_case("app.vemra.test.evil"));
}

}  // namespace
}  // namespace vemra::context
