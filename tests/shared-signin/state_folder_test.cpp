// Where the state folder is, and how the signed-out stamp is read and written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "shared-signin/state_folder.h"
#include "support.h"

using namespace vemra::shared_signin;
using signin_test::ScopedEnv;
using signin_test::TempDir;

namespace {

// An unset, an empty and an undecodable home share one name. The length of 21 is the 13 characters
// of "vemra-signin-" plus eight digits, so a hash printed without its leading zeros would fail.
TEST(StateFolder, NameHashesHomeBytes) {
  EXPECT_EQ(signin_dir_name("/root"), "vemra-signin-d5b83f0a");
  EXPECT_EQ(signin_dir_name(std::nullopt), "vemra-signin-84222325");
  EXPECT_EQ(signin_dir_name(""), "vemra-signin-84222325");
  // Not valid UTF-8: hashed as if unset.
  EXPECT_EQ(signin_dir_name("/home/\xFF"), "vemra-signin-84222325");
  // Eight digits with leading zeros, whatever the hash.
  for (const char* home : {"/home/a", "/home/user", "/home/\xC3\xA9t\xC3\xA9"})
    EXPECT_EQ(signin_dir_name(home).size(), 21u) << home;
}

// Environment values for one run of signin_dir(). nullopt means the variable is unset and "" means
// set but empty; the cases expect the same treatment for both.
struct FolderCase {
  const char* name;
  std::optional<std::string> signin_dir;
  std::optional<std::string> runtime_dir;
  std::optional<std::string> home;
  std::string expected;  // "<tmp>" stands for the temporary folder
};

class FolderRule : public testing::TestWithParam<FolderCase> {};

// The overrides must be in place before signin_dir() is called, since it reads the environment,
// and they last until the test ends. TMPDIR points to a fresh folder whose name is known only at
// run time, hence the placeholder.
TEST_P(FolderRule, ChoosesFolder) {
  const FolderCase& c = GetParam();
  const TempDir temp;  // the temporary folder must exist to be used
  const ScopedEnv tmpdir("TMPDIR", temp.path().string());
  const ScopedEnv chosen("VEMRA_SIGNIN_DIR", c.signin_dir);
  const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
  const ScopedEnv home("HOME", c.home);
  std::string expected = c.expected;
  if (expected.starts_with("<tmp>")) expected.replace(0, 5, temp.path().string());
  EXPECT_EQ(signin_dir().string(), expected);
}

// The order is VEMRA_SIGNIN_DIR, then XDG_RUNTIME_DIR, then the temporary folder. A chosen folder
// is used as it stands, apart from trailing separators, with no hashed name added; the other two
// get a subfolder named from the home. "/" keeps its separator, because dropping it would leave an
// empty path.
INSTANTIATE_TEST_SUITE_P(
    StateFolder, FolderRule,
    testing::Values(
        FolderCase{"chosen_folder_wins", "/srv/chosen", "/run/user/1", "/root", "/srv/chosen"},
        FolderCase{"chosen_folder_used_unchanged", "rel/../x", std::nullopt, "/root", "rel/../x"},
        // Trailing separators only are dropped: "dir/" would follow a link at "dir".
        FolderCase{"trailing_separators_dropped", "/srv/chosen//", std::nullopt, "/root", "/srv/chosen"},
        FolderCase{"root_stays_root", "/", std::nullopt, "/root", "/"},
        FolderCase{"empty_chosen_folder_ignored", "", "/run/user/1", "/root",
                   "/run/user/1/vemra-signin-d5b83f0a"},
        FolderCase{"runtime_folder", std::nullopt, "/run/user/1", "/root",
                   "/run/user/1/vemra-signin-d5b83f0a"},
        FolderCase{"empty_runtime_folder_ignored", std::nullopt, "", "/root",
                   "<tmp>/vemra-signin-d5b83f0a"},
        FolderCase{"temp_folder", std::nullopt, std::nullopt, "/root", "<tmp>/vemra-signin-d5b83f0a"},
        FolderCase{"home_unset", std::nullopt, "/run/user/1", std::nullopt,
                   "/run/user/1/vemra-signin-84222325"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(StateFolder, ComputingCreatesNothing) {
  const TempDir base;
  // Cleared because a value from the outer environment would win over the runtime folder.
  const ScopedEnv chosen("VEMRA_SIGNIN_DIR", std::nullopt);
  const ScopedEnv runtime("XDG_RUNTIME_DIR", base.path().string());
  const auto folder = signin_dir();
  // HOME is not overridden here, so the hashed name can vary and only the parent is compared.
  EXPECT_EQ(folder.parent_path(), base.path());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A stamp's text and the number it must give. 0 is the answer for text that does not parse, the
// same as for a missing stamp.
struct StampCase {
  const char* name;
  std::string text;
  std::int64_t value;
};

class StampReader : public testing::TestWithParam<StampCase> {};

// Runs the same text through the parser alone and through a file, so the two cannot come to differ
// on these cases.
TEST_P(StampReader, Parses) {
  const StampCase& c = GetParam();
  EXPECT_EQ(parse_signed_out_at(c.text), c.value);
  const TempDir dir;
  signin_test::write_file(dir.path() / "signed-out-at", c.text);
  EXPECT_EQ(read_signed_out_at(dir.path()), c.value);
}

// Limits are exact: 9223372036854775807 is accepted, and one more gives 0 instead of wrapping or
// clamping. White space may surround the number, including U+00A0 and U+3000, but not split it or
// follow its sign. Two literals are written in pieces because "\xA042" would be read as one long
// hex escape and "\02" as one octal escape. The text with a NUL also needs its length of 3, as a
// plain C string would end after "4".
INSTANTIATE_TEST_SUITE_P(
    StateFolder, StampReader,
    testing::Values(StampCase{"plain", "1767225600123", 1767225600123},
                    StampCase{"space_before_line_feed_after", " 42\n", 42},
                    StampCase{"tabs_and_crlf", "\t42\r\n", 42},
                    StampCase{"unicode_space_around", "\xC2\xA0" "42\xE3\x80\x80", 42},
                    StampCase{"leading_plus", "+42", 42},
                    StampCase{"leading_minus", "-42", -42},
                    StampCase{"leading_zeros", "007", 7},
                    StampCase{"int64_max", "9223372036854775807", INT64_MAX},
                    StampCase{"int64_min", "-9223372036854775808", INT64_MIN},
                    StampCase{"two_to_the_63", "9223372036854775808", 0},
                    StampCase{"below_int64_min", "-9223372036854775809", 0},
                    StampCase{"past_uint64", "99999999999999999999999", 0},
                    StampCase{"space_between_digits", "4 2", 0},
                    StampCase{"empty", "", 0},
                    StampCase{"white_space_only", " \n", 0},
                    StampCase{"sign_alone", "+", 0},
                    StampCase{"two_signs", "+-1", 0},
                    StampCase{"space_after_sign", "- 1", 0},
                    StampCase{"fraction", "1.5", 0},
                    StampCase{"hex", "0x10", 0},
                    StampCase{"arabic_digits", "\xD9\xA4\xD9\xA2", 0},
                    StampCase{"not_utf8", "42\xFF", 0},
                    StampCase{"nul_inside", std::string("4\0" "2", 3), 0}),
    [](const testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

TEST(StateFolder, MissingStampReadsZero) {
  const TempDir dir;
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  EXPECT_EQ(read_signed_out_at(dir.path() / "nowhere"), 0);
  // A folder in the stamp's place cannot be read.
  std::filesystem::create_directory(dir.path() / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
}

// Neither "a" nor "b" exists, so the write must create the whole chain of folders.
TEST(StateFolder, StampWrittenWithoutLineEnd) {
  const TempDir dir;
  const auto folder = dir.path() / "a" / "b";
  write_signed_out_at(folder, 1767225600123);
  EXPECT_EQ(signin_test::read_file(folder / "signed-out-at"), "1767225600123");
  // Without truncation the old text would show through as "-367225600123".
  write_signed_out_at(folder, -3);  // truncates the longer text
  EXPECT_EQ(signin_test::read_file(folder / "signed-out-at"), "-3");
  EXPECT_EQ(read_signed_out_at(folder), -3);
  // The smallest value has no positive counterpart in 64 bits, so code that negates before
  // printing or parsing would break here.
  write_signed_out_at(folder, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(read_signed_out_at(folder), std::numeric_limits<std::int64_t>::min());
}

// The write reports nothing, so callers cannot learn of the failure from it; an exception escaping
// the call would fail the test.
TEST(StateFolder, StampWriteFailureIsQuiet) {
  const TempDir dir;
  signin_test::write_file(dir.path() / "file", "x");
  write_signed_out_at(dir.path() / "file" / "sub", 5);  // a file where the folder should be
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "file" / "sub"));
}

}  // namespace
