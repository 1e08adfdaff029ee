// The hand-off address: percent-encoding and the local next path.
#include <gtest/gtest.h>

#include "shared-signin/url.h"
#include "vemra/build_config.h"

using namespace vemra::shared_signin;

namespace {

// Both suites share this type. The texts are std::string rather than char pointers so that a case
// can contain a zero byte.
struct TextCase {
  const char* name;
  std::string in;
  std::string out;
};

// GoogleTest puts this into the test's name, so it must be unique within a suite and made of
// letters, digits and underscores.
std::string case_name(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class PercentEncode : public testing::TestWithParam<TextCase> {};

TEST_P(PercentEncode, Encodes) { EXPECT_EQ(percent_encode(GetParam().in), GetParam().out); }

// Encoding works on bytes, not characters: the two UTF-8 bytes of an accented letter give two
// escapes. The control case passes its length, 4, because the leading zero byte would otherwise
// end the string.
INSTANTIATE_TEST_SUITE_P(
    Url, PercentEncode,
    testing::Values(TextCase{"kept_set", "azAZ09-._~", "azAZ09-._~"},
                    TextCase{"token_signs", "a+b/c=", "a%2Bb%2Fc%3D"},
                    TextCase{"space_is_not_plus", "a b", "a%20b"},
                    TextCase{"accented_letter", "\xC3\xA9", "%C3%A9"},
                    TextCase{"query_signs", "?&#%", "%3F%26%23%25"},
                    TextCase{"control_and_high_bytes", std::string("\0\x1F\x7F\xFF", 4), "%00%1F%7F%FF"},
                    TextCase{"empty", "", ""}),
    case_name);

class NextPath : public testing::TestWithParam<TextCase> {};

TEST_P(NextPath, Normalizes) { EXPECT_EQ(normalize_next_path(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Url, NextPath,
    testing::Values(
        TextCase{"full_address", "https://any.example/app/x?a=1#top", "/app/x?a=1#top"},
        TextCase{"host_alone", "https://any.example", "/"},
        TextCase{"host_then_query", "https://any.example?x=1", "/?x=1"},
        TextCase{"host_then_fragment", "https://any.example#f", "/#f"},
        TextCase{"no_separator", "sundrel", "/"},
        TextCase{"empty", "", "/"},
        TextCase{"spaces", "   ", "/"},
        TextCase{"white_space_trimmed", " \t/app/x\n", "/app/x"},
        TextCase{"unicode_space_trimmed", "\xE2\x80\x83/app\xC2\xA0", "/app"},
        TextCase{"three_slashes", "///app", "/app"},
        TextCase{"slashes_only", "////", "/"},
        TextCase{"network_path", "//evil.example/steal", "/evil.example/steal"},
        TextCase{"scheme_then_network_path", "https:////evil.example/x", "/evil.example/x"},
        TextCase{"scheme_inside_query", "/a?next=https://evil.example/b", "/b"},
        TextCase{"relative_path", "app/x", "/x"},
        TextCase{"query_alone", "?a=1", "/?a=1"},
        TextCase{"panel_address", "https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10",
                 "/app/sundrel?standalone=1&sv=1.0.0.10"}),
    case_name);

// The next path is encoded whole, so its own "?" and "&" cannot add parameters to the outer
// address. The second call leaves out the origin and gets the platform's.
TEST(Url, HandoffAddress) {
  EXPECT_EQ(handoff_url("t+/=", "/app/sundrel?standalone=1&sv=1.0.0.10", "http://127.0.0.1:9"),
            "http://127.0.0.1:9/api/sso/session?ticket=t%2B%2F%3D"
            "&next=%2Fapp%2Fsundrel%3Fstandalone%3D1%26sv%3D1.0.0.10");
  EXPECT_EQ(handoff_url("abc", "/"),
            std::string(vemra::build::PLATFORM_ORIGIN) + "/api/sso/session?ticket=abc&next=%2F");
}

}  // namespace
