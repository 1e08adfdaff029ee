// The command-line sign-in modes as whole processes of the real shell, with no display, against
// the system's credential store (a private gnome-keyring on Linux, the Credential Manager of a
// private Wine prefix on Windows).
#include "command_line_fixture.h"

namespace {

using namespace vemra;

TEST_F(CommandLine, StateModeSaysWhetherAValidRecordExists) {
  expect(run({"--vemra-signin-state"}), 0, "shared sign-in: signed out\n", "");
  store_record();
  expect(run({"--vemra-signin-state"}), 0, "shared sign-in: signed in\n", "");
  {
    // The switch of the page commands does not apply here.
    signin_test::ScopedEnv off("VEMRA_SHARED_SIGNIN", "0");
    expect(run({"https://app.vemra.test/x", "--vemra-signin-state"}), 0, "shared sign-in: signed in\n", "");
  }
  ASSERT_TRUE(shared_signin::store_shared_record(vault, R"({"v":1,"user_id":"u 1","refresh_token":"stored-refresh-token-5b3c"})"));
  expect(run({"--vemra-signin-state"}), 0, "shared sign-in: signed out\n", "");
}

TEST_F(CommandLine, StateWinsOverSignOutInEitherOrder) {
  store_record();
  expect(run({"--vemra-signout", "--vemra-signin-state"}), 0, "shared sign-in: signed in\n", "");
  expect(run({"--vemra-signin-state", "--vemra-signout"}), 0, "shared sign-in: signed in\n", "");
  EXPECT_TRUE(record_exists());
  EXPECT_EQ(shared_signin::read_signed_out_at(folder), 0);
}

TEST_F(CommandLine, SignOutRemovesTheRecordAndRaisesTheStamp) {
  store_record();
  expect(run({"--vemra-signout"}), 0, "shared sign-in: signed out (record removed)\n", "");
  EXPECT_FALSE(record_exists());
  const auto stamp = shared_signin::read_signed_out_at(folder);
  EXPECT_GT(stamp, 0);
  expect(run({"--vemra-signout"}), 0, "shared sign-in: signed out (no record)\n", "");
  EXPECT_GT(shared_signin::read_signed_out_at(folder), stamp);
}

TEST_F(CommandLine, SignOutWhileAnotherProgramHoldsTheLock) {
  store_record();
  signin_test::Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  expect(run({"--vemra-signout"}), 2, "", "shared sign-in: sign-out failed (busy)\n");
  EXPECT_TRUE(record_exists());
}

TEST_F(CommandLine, NearMissesOpenTheWindowAsUsual) {
  store_record();
  for (const char* option : {"--VEMRA-SIGNOUT", "--vemra-signout=1", "--vemra-signin-state2", "--Vemra-Signin-State"}) {
    const auto out = run({option});
    // Without a display the window cannot open: the shell's fatal error, not a mode's line.
    EXPECT_EQ(out.exit_code, 101) << option;
    EXPECT_EQ(out.stdout_text.find("shared sign-in:"), std::string::npos) << option;
    EXPECT_EQ(out.stderr_text.find("shared sign-in:"), std::string::npos) << option;
  }
  EXPECT_TRUE(record_exists());
}

}  // namespace
