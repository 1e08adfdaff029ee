// The command-line sign-in modes as whole processes of the real shell, with no display, against
// a real Secret Service (with-keyring.sh).
#include <gtest/gtest.h>

#include "platform/process.h"
#include "shared-signin/record.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"
#include "support.h"

#ifndef VEMRA_SHELL_BINARY
#error "VEMRA_SHELL_BINARY must name the shell program"
#endif

namespace {

using namespace vemra;

class CommandLine : public testing::Test {
 protected:
  signin_test::TempDir dir;
  std::filesystem::path folder = dir.path() / "signin";
  signin_test::ScopedEnv chosen{"VEMRA_SIGNIN_DIR", folder.string()};
  signin_test::ScopedEnv no_display{"DISPLAY", std::nullopt};
  signin_test::ScopedEnv no_wayland{"WAYLAND_DISPLAY", std::nullopt};
  shared_signin::SigninContext vault{.state_folder = folder};

  void SetUp() override { (void)shared_signin::delete_shared_record(vault); }
  void TearDown() override { (void)shared_signin::delete_shared_record(vault); }

  platform::ProcessOutput run(std::vector<std::string> args) {
    args.insert(args.begin(), VEMRA_SHELL_BINARY);
    auto ran = platform::run_process(args, {.stdin_mode = platform::Input::null_device,
                                            .stdout_mode = platform::Output::capture,
                                            .stderr_mode = platform::Output::capture});
    EXPECT_TRUE(ran);
    return ran ? ran.value() : platform::ProcessOutput{.exit_code = -1};
  }
  void store_record() {
    ASSERT_TRUE(shared_signin::store_shared_record(
        vault, shared_signin::shared_record_to_json(*shared_signin::make_shared_record("u1", "stored-refresh-token-5b3c"))));
  }
  bool record_exists() {
    const auto loaded = shared_signin::load_shared_record(vault);
    return loaded && loaded.value().has_value();
  }
  void expect(const platform::ProcessOutput& out, int code, const std::string& stdout_text,
              const std::string& stderr_text) {
    EXPECT_EQ(out.exit_code, code);
    EXPECT_EQ(out.stdout_text, stdout_text);
    EXPECT_EQ(out.stderr_text, stderr_text);
  }
};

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

TEST_F(CommandLine, NoCredentialStore) {
  signin_test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "no-bus").string());
  expect(run({"--vemra-signin-state"}), 0, "shared sign-in: signed out\n", "");
  expect(run({"--vemra-signout"}), 2, "", "shared sign-in: sign-out failed (no-vault)\n");
  EXPECT_EQ(shared_signin::read_signed_out_at(folder), 0);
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
