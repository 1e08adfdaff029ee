// The command-line modes without a credential store: Linux's Secret Service can be missing.
#include "command_line_fixture.h"

namespace {

using namespace vemra;

TEST_F(CommandLine, NoCredentialStore) {
  signin_test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "no-bus").string());
  expect(run({"--vemra-signin-state"}), 0, "shared sign-in: signed out\n", "");
  expect(run({"--vemra-signout"}), 2, "", "shared sign-in: sign-out failed (no-vault)\n");
  EXPECT_EQ(shared_signin::read_signed_out_at(folder), 0);
}

}  // namespace
