// The shared record's rules, its text form, and how a stored text is read.
#include <gtest/gtest.h>

#include <string>

#include "shared-signin/clock.h"
#include "shared-signin/record.h"

using namespace vemra::shared_signin;

namespace {

// Checks how a shared record is read from text, made from values and written back, without vault,
// server or folder. Tables of named cases drive two parameterized suites: one feeds texts to
// parse_shared_record, the other feeds user ids and tokens to make_shared_record. Plain tests then
// cover the longest values, the token characters and the written text. Many cases start from the
// 16-byte token below and change one thing, so a refusal points at that thing.
const std::string kToken16 = "abcdefghijklmnop";  // exactly the shortest token

// Pastes its arguments in raw. v goes in without quotes, so a case can pass 1.0, true or a quoted
// "1". extra lands just before the closing brace and has to bring its own leading comma.
std::string object_text(const std::string& v, const std::string& user, const std::string& token,
                        const std::string& extra = "") {
  return "{\"v\":" + v + ",\"user_id\":\"" + user + "\",\"refresh_token\":\"" + token + "\"" +
         extra + "}";
}

// One text and its verdict. updated_at is compared when the text loads, so refused cases leave it
// out.
struct LoadCase {
  // Becomes part of the test's name: gtest wants it unique within the suite and made of letters,
  // digits and underscores.
  const char* name;
  std::string text;
  bool loads;
  std::int64_t updated_at = 0;
};

class LoadRules : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadRules, ReadsOrRefuses) {
  const LoadCase& c = GetParam();
  const auto record = parse_shared_record(c.text);
  ASSERT_EQ(record.has_value(), c.loads) << c.text;
  if (record) {
    // The loading cases all carry user id u and kToken16, so both are fixed here; a new loading
    // case has to keep them.
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, "u");
    EXPECT_EQ(record->refresh_token, kToken16);
    EXPECT_EQ(record->updated_at, c.updated_at);
  }
}

// An accepted object without updated_at, which then reads as 0. The unterminated case cuts off its
// last character, the closing brace.
const std::string kGood = object_text("1", "u", kToken16);

INSTANTIATE_TEST_SUITE_P(
    Record, LoadRules,
    testing::Values(
        LoadCase{"object_without_updated_at", kGood, true, 0},
        LoadCase{"object_with_updated_at", object_text("1", "u", kToken16, ",\"updated_at\":42"), true, 42},
        LoadCase{"three_element_array", "[1,\"u\",\"" + kToken16 + "\"]", true, 0},
        LoadCase{"four_element_array", "[1,\"u\",\"" + kToken16 + "\",-7]", true, -7},
        LoadCase{"two_element_array", "[1,\"u\"]", false},
        LoadCase{"five_element_array", "[1,\"u\",\"" + kToken16 + "\",0,0]", false},
        LoadCase{"array_with_nested_element", "[1,\"u\",\"" + kToken16 + "\",[0]]", false},
        LoadCase{"members_in_any_order",
                 "{\"refresh_token\":\"" + kToken16 + "\",\"updated_at\":5,\"user_id\":\"u\",\"v\":1}", true, 5},
        LoadCase{"white_space_around", " \t\r\n" + kGood + "\n \t\r", true, 0},
        LoadCase{"text_after_value", kGood + "x", false},
        LoadCase{"second_value_after", kGood + " {}", false},
        LoadCase{"byte_order_mark", "\xEF\xBB\xBF" + kGood, false},
        LoadCase{"form_feed_is_not_white_space", "\f" + kGood, false},
        LoadCase{"extra_member_array", object_text("1", "u", kToken16, ",\"x\":[1,{\"a\":[]}]"), true, 0},
        LoadCase{"extra_member_object", object_text("1", "u", kToken16, ",\"x\":{\"v\":2,\"user_id\":3}"), true, 0},
        LoadCase{"extra_member_float", object_text("1", "u", kToken16, ",\"x\":1.5e9"), true, 0},
        LoadCase{"extra_member_null", object_text("1", "u", kToken16, ",\"x\":null"), true, 0},
        LoadCase{"duplicate_user_id", object_text("1", "u", kToken16, ",\"user_id\":\"u\""), false},
        LoadCase{"duplicate_v", object_text("1", "u", kToken16, ",\"v\":1"), false},
        LoadCase{"duplicate_unknown_member", object_text("1", "u", kToken16, ",\"x\":1,\"x\":1"), false},
        LoadCase{"escaped_member_name", "{\"\\u0076\":1,\"user_id\":\"u\",\"refresh_token\":\"" + kToken16 + "\"}", true, 0},
        LoadCase{"escaped_string_value", object_text("1", "\\u0075", kToken16), true, 0},
        LoadCase{"name_in_other_case", "{\"V\":1,\"user_id\":\"u\",\"refresh_token\":\"" + kToken16 + "\"}", false},
        LoadCase{"missing_v", "{\"user_id\":\"u\",\"refresh_token\":\"" + kToken16 + "\"}", false},
        LoadCase{"missing_user_id", "{\"v\":1,\"refresh_token\":\"" + kToken16 + "\"}", false},
        LoadCase{"missing_refresh_token", "{\"v\":1,\"user_id\":\"u\"}", false},
        LoadCase{"v_as_float", object_text("1.0", "u", kToken16), false},
        LoadCase{"v_with_exponent", object_text("1e0", "u", kToken16), false},
        LoadCase{"v_two", object_text("2", "u", kToken16), false},
        LoadCase{"v_zero", object_text("0", "u", kToken16), false},
        LoadCase{"v_256", object_text("256", "u", kToken16), false},
        LoadCase{"v_negative", object_text("-1", "u", kToken16), false},
        LoadCase{"v_as_string", object_text("\"1\"", "u", kToken16), false},
        LoadCase{"v_as_true", object_text("true", "u", kToken16), false},
        LoadCase{"updated_at_fraction", object_text("1", "u", kToken16, ",\"updated_at\":1.5"), false},
        LoadCase{"updated_at_exponent", object_text("1", "u", kToken16, ",\"updated_at\":1e3"), false},
        LoadCase{"updated_at_int64_max", object_text("1", "u", kToken16, ",\"updated_at\":9223372036854775807"), true, INT64_MAX},
        LoadCase{"updated_at_int64_min", object_text("1", "u", kToken16, ",\"updated_at\":-9223372036854775808"), true, INT64_MIN},
        LoadCase{"updated_at_past_int64", object_text("1", "u", kToken16, ",\"updated_at\":9223372036854775808"), false},
        LoadCase{"updated_at_past_uint64", object_text("1", "u", kToken16, ",\"updated_at\":99999999999999999999"), false},
        LoadCase{"updated_at_null", object_text("1", "u", kToken16, ",\"updated_at\":null"), false},
        LoadCase{"user_id_number", "{\"v\":1,\"user_id\":7,\"refresh_token\":\"" + kToken16 + "\"}", false},
        LoadCase{"user_id_with_dot", object_text("1", "u.x", kToken16), false},
        LoadCase{"user_id_with_space", object_text("1", "u x", kToken16), false},
        LoadCase{"user_id_65_bytes", object_text("1", std::string(65, 'u'), kToken16), false},
        LoadCase{"user_id_empty", object_text("1", "", kToken16), false},
        LoadCase{"token_15_bytes", object_text("1", "u", kToken16.substr(1)), false},
        LoadCase{"token_4097_bytes", object_text("1", "u", std::string(4097, 'a')), false},
        LoadCase{"token_with_space", object_text("1", "u", "abcdefgh ijklmnop"), false},
        LoadCase{"token_with_percent", object_text("1", "u", "abcdefgh%ijklmnop"), false},
        LoadCase{"token_with_escaped_nul", object_text("1", "u", "abcdefghijklmnop\\u0000"), false},
        LoadCase{"scalar_value", "1", false},
        LoadCase{"string_value", "\"x\"", false},
        LoadCase{"empty_text", "", false},
        LoadCase{"invalid_utf8_string", object_text("1", "u", kToken16, ",\"x\":\"\xFF\""), false},
        LoadCase{"unterminated", kGood.substr(0, kGood.size() - 1), false},
        LoadCase{"comment", "/**/" + kGood, false}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The upper ends of both length ranges, 64 and 4096 bytes; the table above refuses 65 and 4097.
TEST(Record, LongestValidValuesLoad) {
  const std::string user(64, 'U');
  const std::string token(4096, '~');
  const auto record = parse_shared_record(object_text("1", user, token));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id, user);
  EXPECT_EQ(record->refresh_token, token);
}

// check_token_chars looks at characters alone, so the empty text passes. Length is a separate rule
// of the record.
TEST(Record, TokenCharacterSet) {
  EXPECT_TRUE(check_token_chars(""));
  EXPECT_TRUE(check_token_chars("azAZ09+-./=_~"));
  // Each refused character stands after a plain a, so a check that stopped at the first character
  // would be caught. The list ends with bytes 0x80 and 0xFF, which are negative where char is
  // signed.
  for (const char c : std::string(" %!\"#$&'()*,:;<>?@[\\]^`{|}\t\n\x7f\x80\xff"))
    EXPECT_FALSE(check_token_chars(std::string("a") + c)) << int(static_cast<unsigned char>(c));
}

// Input for make_shared_record and whether a record comes out. The texts are plain values, not
// JSON, so no escaping applies.
struct MakeCase {
  const char* name;
  std::string user_id;
  std::string refresh_token;
  bool made;
};

class MakeRules : public testing::TestWithParam<MakeCase> {};

TEST_P(MakeRules, MakesOnlyValidRecords) {
  const MakeCase& c = GetParam();
  // The clock is read before and after the call, and updated_at must lie between the two readings.
  const auto before = static_cast<std::int64_t>(now_unix_ms());
  const auto record = make_shared_record(c.user_id, c.refresh_token);
  ASSERT_EQ(record.has_value(), c.made);
  if (record) {
    EXPECT_EQ(record->v, 1);
    EXPECT_EQ(record->user_id, c.user_id);
    EXPECT_EQ(record->refresh_token, c.refresh_token);
    EXPECT_GE(record->updated_at, before);
    EXPECT_LE(record->updated_at, static_cast<std::int64_t>(now_unix_ms()));
  }
}

// Lengths are counted in bytes and both ends belong to the range: 1 to 64 for the user id, 16 to
// 4096 for the token. A user id may hold dash and underscore but not the plus that a token may
// hold. The last token is 16 good bytes followed by a two-byte UTF-8 letter, so its characters
// refuse it and not its length.
INSTANTIATE_TEST_SUITE_P(
    Record, MakeRules,
    testing::Values(MakeCase{"user_64", std::string(64, 'a'), kToken16, true},
                    MakeCase{"user_65", std::string(65, 'a'), kToken16, false},
                    MakeCase{"user_empty", "", kToken16, false},
                    MakeCase{"user_dash_underscore", "a-b_C9", kToken16, true},
                    MakeCase{"user_plus", "a+b", kToken16, false},
                    MakeCase{"token_16", "u", kToken16, true},
                    MakeCase{"token_15", "u", kToken16.substr(1), false},
                    MakeCase{"token_4096", "u", std::string(4096, '/'), true},
                    MakeCase{"token_4097", "u", std::string(4097, '/'), false},
                    MakeCase{"token_non_ascii", "u", kToken16 + "\xC3\xA9", false}),
    [](const testing::TestParamInfo<MakeCase>& info) { return std::string(info.param.name); });

// The written text is compared byte for byte, so a space, another member order or an escaped slash
// would fail.
TEST(Record, TextFormIsCompactInFieldOrder) {
  const SharedRecord record{.v = 1, .user_id = "user-1", .refresh_token = "a/b+c=d.e_f~g-hij",
                            .updated_at = 1767225600123};
  EXPECT_EQ(shared_record_to_json(record),
            "{\"v\":1,\"user_id\":\"user-1\",\"refresh_token\":\"a/b+c=d.e_f~g-hij\","
            "\"updated_at\":1767225600123}");
  // Reading the text back must give an equal record, which ties the writer's member names and
  // number form to the reader's.
  EXPECT_EQ(parse_shared_record(shared_record_to_json(record)), record);

  const SharedRecord negative{.v = 1, .user_id = "u", .refresh_token = kToken16, .updated_at = -5};
  EXPECT_EQ(shared_record_to_json(negative),
            "{\"v\":1,\"user_id\":\"u\",\"refresh_token\":\"" + kToken16 + "\",\"updated_at\":-5}");
}

// The writer does not check the record. The reader would refuse this user id and the empty token,
// yet both are written, with quote, backslash and newline escaped so that the text stays valid
// JSON.
TEST(Record, TextFormEscapesWhatAValidRecordNeverHolds) {
  const SharedRecord odd{.v = 1, .user_id = "a\"b\\c\n", .refresh_token = "", .updated_at = 0};
  EXPECT_EQ(shared_record_to_json(odd),
            "{\"v\":1,\"user_id\":\"a\\\"b\\\\c\\n\",\"refresh_token\":\"\",\"updated_at\":0}");
}

}  // namespace
