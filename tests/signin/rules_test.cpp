// The pure rules of shared sign-in in the shell: the switch, the outcome words, the options.
#include <gtest/gtest.h>

#include <cstdlib>

#include "shared-signin/server_calls.h"
#include "src/signin/command_line_modes.h"
#include "src/signin/signin_outcome.h"
#include "src/signin/signin_switch.h"
#include "support.h"

namespace vemra::signin {
namespace {

// Anything but a single zero between blanks leaves sign-in on, including an empty or unset value.
// Blanks are Unicode white space: the no-break space and the ideographic space are trimmed, while
// a stray \xFF byte is not and so keeps the switch on.
TEST(SigninSwitch, OffOnlyForATrimmedZero) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  const Case cases[] = {
      {"0", false},         {" 0 ", false},         {"\t0\n", false},    {"\xC2\xA0" "0\xE3\x80\x80", false},
      {"00", true},         {"", true},             {std::nullopt, true}, {"false", true},
      {"1", true},          {"no", true},           {"0 0", true},        {"\xFF" "0", true},
      {"0\xFF", true},      {"+0", true},           {"\xE2\x80\x8B" "0", true},  // zero width space is no White_Space
  };
  // Each value is tried twice, passed in directly and through the environment, so that the two
  // functions cannot drift apart.
  for (const auto& c : cases) {
    const std::string shown = c.value ? "\"" + *c.value + "\"" : "unset";
    EXPECT_EQ(shared_signin_on_for(c.value), c.on) << shown;
    signin_test::ScopedEnv env("VEMRA_SHARED_SIGNIN", c.value);
    EXPECT_EQ(shared_signin_enabled(), c.on) << shown;
  }
}

// The value must not be cached: a change made while the program runs counts from the next call.
TEST(SigninSwitch, ReadAgainAtEveryCall) {
  signin_test::ScopedEnv env("VEMRA_SHARED_SIGNIN", "0");
  EXPECT_FALSE(shared_signin_enabled());
  test_support::set_env("VEMRA_SHARED_SIGNIN", "1");
  EXPECT_TRUE(shared_signin_enabled());
}

// These words reach the page as error texts and also appear in the log lines, so changing one
// changes what callers see.
TEST(SigninOutcome, WordsAndServerFailures) {
  const std::pair<SigninOutcome, const char*> words[] = {
      {SigninOutcome::Refused, "refused"},     {SigninOutcome::Unavailable, "unavailable"},
      {SigninOutcome::BadReply, "bad-reply"},  {SigninOutcome::Busy, "busy"},
      {SigninOutcome::NoVault, "no-vault"},    {SigninOutcome::BadToken, "bad-token"},
      {SigninOutcome::BadTicket, "bad-ticket"}, {SigninOutcome::NoRecord, "no-record"},
      {SigninOutcome::Offline, "offline"},     {SigninOutcome::Worker, "worker"},
      {SigninOutcome::No, "no"},
  };
  for (const auto& [outcome, word] : words) EXPECT_EQ(outcome_word(outcome), word);
  EXPECT_EQ(net_error_outcome(shared_signin::NetError::Rejected), SigninOutcome::Refused);
  EXPECT_EQ(net_error_outcome(shared_signin::NetError::Unavailable), SigninOutcome::Unavailable);
  EXPECT_EQ(net_error_outcome(shared_signin::NetError::BadReply), SigninOutcome::BadReply);
}

// An option counts only as a whole argument with exact case, at any position. State wins over
// sign-out whatever the order, so a command line with both never removes the record.
TEST(CommandLineModes, OptionsAreWholeExactArguments) {
  using Args = std::vector<std::string>;
  struct Case {
    Args args;
    std::optional<SigninMode> mode;
  };
  const Case cases[] = {
      {{"vemra"}, std::nullopt},
      {{"vemra", "--vemra-signin-state"}, SigninMode::State},
      {{"vemra", "--vemra-signout"}, SigninMode::Signout},
      {{"vemra", "--vemra-signout", "--vemra-signin-state"}, SigninMode::State},
      {{"vemra", "--vemra-signin-state", "--vemra-signout"}, SigninMode::State},
      {{"vemra", "https://app.example/x", "y", "--vemra-signout"}, SigninMode::Signout},
      {{"--vemra-signin-state"}, SigninMode::State},  // the program's own path counts too
      {{"vemra", "--VEMRA-SIGNOUT"}, std::nullopt},
      {{"vemra", "--vemra-Signin-State"}, std::nullopt},
      {{"vemra", "--vemra-signout=1"}, std::nullopt},
      {{"vemra", "--vemra-signin-state "}, std::nullopt},
      {{"vemra", " --vemra-signout"}, std::nullopt},
      {{"vemra", "-vemra-signout"}, std::nullopt},
      {{"vemra", "--vemra-signin"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The brackets make stray blanks visible in a failure message, as in "[--vemra-signin-state
    // ]".
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(find_signin_mode(c.args), c.mode) << shown;
    // Only command lines without a mode are run here. This test sets up no state folder of its
    // own, so running a real mode would act on the user's own sign-in. No value returned means
    // that the shell starts as usual.
    if (!c.mode) {
      EXPECT_FALSE(run_command_line_modes(c.args).has_value()) << shown;
    }
  }
}

}  // namespace
}  // namespace vemra::signin
