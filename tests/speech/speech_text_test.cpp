#include "src/speech/speech_text.h"

#include <gtest/gtest.h>

#include "src/commands/unicode_text.h"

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

TEST(SpeechCut, LongTextsKeepTheirFirst400Characters) {
  EXPECT_EQ(commands::first_characters(std::string(1000, 'x'), kMaxSpokenCharacters), std::string(400, 'x'));
  std::string persian;
  for (int i = 0; i < 500; ++i) persian += "ش";
  std::string cut = commands::first_characters(persian, kMaxSpokenCharacters);
  EXPECT_EQ(cut.size(), 800u);
  EXPECT_EQ(cut, persian.substr(0, 800));
}

}  // namespace
}  // namespace vemra::speech
