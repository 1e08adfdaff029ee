// The sign-in library's own text rules: UTF-8 and Unicode White_Space by its own table.
#include "text.h"

#include <gtest/gtest.h>

namespace vemra::shared_signin {
namespace {

TEST(SigninText, ValidUtf8) {
  EXPECT_TRUE(valid_utf8(""));
  EXPECT_TRUE(valid_utf8("a \xd9\x85 \xf0\x9f\x98\x80"));
  for (const char* bad : {"a\xC3", "\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\x80\x80"})
    EXPECT_FALSE(valid_utf8(bad)) << bad;
}

TEST(SigninText, TrimsWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_white_space("  a b \n"), "a b");
  EXPECT_EQ(trim_white_space("\xE2\x80\xA8x\xC2\x85"), "x");          // U+2028, U+0085
  EXPECT_EQ(trim_white_space("\xE3\x80\x80" "42\xC2\xA0"), "42");      // U+3000, U+00A0
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // a zero-width space is not White_Space
  // A byte that does not decode is kept, and stops the trim there.
  EXPECT_EQ(trim_white_space(" a\xC3 "), "a\xC3");
}

}  // namespace
}  // namespace vemra::shared_signin
