#include "src/speech/speech_text.h"

#include <gtest/gtest.h>

namespace vemra::speech {
namespace {

TEST(SpeechRate, FollowsTheClampsAndRounding) {
  struct Row {
    std::optional<float> rate;
    const char* text;
  };
  const Row rows[] = {
      {1.0f, "0"},     {1.5f, "50"},   {2.0f, "100"},  {5.0f, "100"},   {0.5f, "-50"},
      {0.0f, "-90"},   {-3.0f, "-90"}, {std::nullopt, "0"}, {0.1f, "-90"},
      // exact halves in binary floats round away from zero
      {1.125f, "13"},  {0.875f, "-13"}, {1.375f, "38"}, {0.625f, "-38"},
      {1.994f, "99"},  {1.996f, "100"}, {0.05f, "-90"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rate_text(row.rate), row.text) << (row.rate ? std::to_string(*row.rate) : "none");
  }
}

TEST(SpeechLanguage, KeepsThePartBeforeTheRegion) {
  struct Row {
    std::optional<std::string> lang;
    std::optional<std::string> code;
  };
  const Row rows[] = {
      {"fa-IR", "fa"}, {"en_US", "en"}, {"de", "de"}, {"", ""},
      {"-IR", ""},     {"pt-BR_x", "pt"}, {std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(language_code(row.lang), row.code) << row.lang.value_or("<none>");
}

TEST(SpeechArguments, RateThenLanguageThenText) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(speak_arguments("hello", std::string("en-US"), 1.5f), (Args{"-r", "50", "-l", "en", "--", "hello"}));
  EXPECT_EQ(speak_arguments("hello", std::nullopt, std::nullopt), (Args{"-r", "0", "--", "hello"}));
  EXPECT_EQ(speak_arguments(" -x ", std::string(""), 0.5f), (Args{"-r", "-50", "-l", "", "--", " -x "}));
  EXPECT_EQ(speak_arguments("--help", std::string("-o"), std::nullopt), (Args{"-r", "0", "-l", "", "--", "--help"}));
}

TEST(SpeechCut, CountsUnicodeCharacters) {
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

TEST(SpeechCut, LongTextsKeepTheirFirst400Characters) {
  EXPECT_EQ(first_characters(std::string(1000, 'x'), kMaxSpokenCharacters), std::string(400, 'x'));
  std::string persian;
  for (int i = 0; i < 500; ++i) persian += "ش";
  std::string cut = first_characters(persian, kMaxSpokenCharacters);
  EXPECT_EQ(cut.size(), 800u);
  EXPECT_EQ(cut, persian.substr(0, 800));
}

TEST(SpeechBlank, OnlyUnicodeWhiteSpaceIsBlank) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \t\r\n"));
  EXPECT_TRUE(is_blank("\xC2\xA0\xE2\x80\x83\xE3\x80\x80"));  // no-break, em and ideographic spaces
  EXPECT_FALSE(is_blank(" a "));
  EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // a zero-width space is not White_Space
}

}  // namespace
}  // namespace vemra::speech
