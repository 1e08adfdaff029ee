// The reading of a call's argument text: the values nlohmann reads, the texts it refuses, and
// no more than 512 levels, read without recursion.
#include <gtest/gtest.h>

#include <string>

#include "platform/call_parse.h"

namespace vemra::platform {
namespace {

using nlohmann::json;

std::string nested(int levels, const std::string& inner = "0") {
  return std::string(static_cast<std::size_t>(levels), '[') + inner + std::string(static_cast<std::size_t>(levels), ']');
}

TEST(CallParse, ReadsWhatNlohmannReads) {
  const std::string long_text = std::string(100001, 'Q');
  const std::string texts[] = {
      "{}",
      " { \"a\" : 1 , \"b\" : [ true , false , null ] , \"c\" : \"x\" } ",
      "[]",
      "[[],{},[{}]]",
      R"({"n":5,"m":-3,"x":1.5,"big":9007199254740993,"huge":1e300,"neg":-0,"e":2E-3,"u":18446744073709551615})",
      R"({"s":"\"\\\/\b\f\n\r\t\u00e9\ud83d\udce1\u0000tail"})",
      R"({"":"empty key","a\u0000b":"nul in key"})",
      R"({"dup":1,"dup":2})",
      "\"only a string\"",
      "42",
      "null",
      "{\"data\":\"" + long_text + "\"}",
      "{\"data\":\"" + long_text + "\\n" + long_text + "\"}",
      "{\"data\":\"QQQQQQQ\xc3\xa9QQQQQQQQQ\xf0\x9f\x93\xa1QQ\xe2\x82\xac\"}",
      "{\"persian\":\"\xd8\xb3\xd9\x88\xd9\x86\xd8\xaf\xd8\xb1\xd9\x84\"}",
      nested(512),
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    auto parsed = parse_call_arguments(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed.value(), json::parse(text));
  }
}

TEST(CallParse, RefusesWhatIsNoJson) {
  const std::string texts[] = {
      "",
      "   ",
      "{",
      "{\"a\"}",
      "{\"a\":}",
      "{\"a\":1,}",
      "[1,]",
      "[1 2]",
      "{a:1}",
      "01",
      "1.",
      "-",
      "1e400",
      "-1e400",
      "tru",
      "nul",
      "{} x",
      "\"unterminated",
      "\"\\x\"",
      "\"\\u12g4\"",
      "\"tab\there\"",
      "\"\xff\"",
      "\"\xc0\xaf\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xe2\x82\"",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto parsed = parse_call_arguments(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "not JSON text");
  }
}

TEST(CallParse, LoneSurrogateEscapesAreNamed) {
  for (const char* text : {"\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\\ud800x\"", "[\"\\udfff\\ud800\"]"}) {
    SCOPED_TRACE(text);
    auto parsed = parse_call_arguments(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "a lone surrogate");
  }
}

TEST(CallParse, NestingStopsAt512Levels) {
  EXPECT_TRUE(parse_call_arguments(nested(512)));
  EXPECT_TRUE(parse_call_arguments("{\"a\":" + nested(511) + "}"));
  for (const std::string& text : {nested(513), "{\"a\":" + nested(512) + "}", nested(100000),
                                  std::string(1000000, '[')}) {
    auto parsed = parse_call_arguments(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "nested deeper than 512 levels");
  }
}

}  // namespace
}  // namespace vemra::platform
