// The shell's one set of text rules.
#include "src/commands/unicode_text.h"

#include <gtest/gtest.h>

namespace vemra::commands {
namespace {

TEST(TrimWhiteSpace, UnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_white_space("  a b \n"), "a b");
  EXPECT_EQ(trim_white_space("\xE2\x80\xA8x\xC2\x85"), "x");           // U+2028, U+0085
  EXPECT_EQ(trim_white_space(" \t\r\n x y \xE2\x80\x83"), "x y");     // U+2003 em space
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space(""), "");
  // A byte that does not decode is kept, and stops the trim there.
  EXPECT_EQ(trim_white_space(" a\xC3 "), "a\xC3");
  EXPECT_EQ(trim_white_space(" \xC3 a"), "\xC3 a");
}

TEST(TrimWhiteSpace, LeadingOnly) {
  EXPECT_EQ(trim_leading_white_space("\xC2\xA0{}"), "{}");  // U+00A0
  EXPECT_EQ(trim_leading_white_space("  a  "), "a  ");
  EXPECT_EQ(trim_leading_white_space(""), "");
}

TEST(Utf8, ValidAndLossy) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("a \xd9\x85 \xf0\x9f\x98\x80"));
  for (const char* bad : {"a\xC3", "\xff", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  EXPECT_EQ(lossy_utf8("a\xd9\x85"), "a\xd9\x85");
  EXPECT_EQ(lossy_utf8("/\xff/"), "/\xef\xbf\xbd/");
  EXPECT_EQ(lossy_utf8("/\xc0\xaf"), "/\xef\xbf\xbd\xef\xbf\xbd");  // overlong '/'
}

TEST(FirstCharacters, CountsUnicodeCharacters) {
  struct Row {
    std::string text;
    std::size_t count;
    std::string cut;
  };
  const std::string persian = "سلام";  // 4 characters of 2 bytes each
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character of 4 bytes
  const Row rows[] = {
      {"abc", 2, "ab"},
      {"abc", 5, "abc"},
      {"", 3, ""},
      {persian, 3, "سلا"},
      {"a" + emoji + "b", 2, "a" + emoji},
      {"e\xCC\x81x", 1, "e"},  // a combining mark is a character of its own
  };
  for (const Row& row : rows) EXPECT_EQ(first_characters(row.text, row.count), row.cut) << row.text;
}

TEST(IsBlank, OnlyValidUnicodeWhiteSpaceIsBlank) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\r\n"));
  EXPECT_TRUE(is_blank("\xC2\xA0\xE2\x80\x83\xE3\x80\x80"));  // no-break, em and ideographic spaces
  EXPECT_FALSE(is_blank(" a "));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // a zero-width space is not White_Space
  EXPECT_FALSE(is_blank(" \xC3"));          // nor a byte that does not decode
}

TEST(UnicodeLower, AnyScript) {
  EXPECT_EQ(unicode_lower("VeMrA"), "vemra");
  EXPECT_EQ(unicode_lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  EXPECT_EQ(unicode_lower("ومرا"), "ومرا");
}

}  // namespace
}  // namespace vemra::commands
