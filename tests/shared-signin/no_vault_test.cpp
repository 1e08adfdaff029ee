// No Secret Service at all (run through with-keyring.sh --no-keyring): every
// vault operation gives a failure text, and sign-out changes nothing.
#include <gtest/gtest.h>

#include "shared-signin/sign_out.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"
#include "support.h"

using namespace vemra::shared_signin;

namespace {

// Runs the vault functions and a whole sign-out with no keyring to talk to, and checks that they
// report an error. The sign-out case has its own temporary folder and local server, so the stamp,
// the lock file and the recorded requests can be looked at afterwards.
TEST(NoVault, EveryOperationFails) {
  const SigninContext context;
  const auto entry = open_vault_entry(context);
  ASSERT_FALSE(entry);
  EXPECT_FALSE(entry.error().empty());
  const auto loaded = load_shared_record(context);
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());
  EXPECT_FALSE(store_shared_record(context, "{}"));
  EXPECT_FALSE(delete_shared_record(context));
}

TEST(NoVault, SignOutFailsWithoutStampAndReleasesLock) {
  const signin_test::TempDir dir;
  signin_test::LocalServer server;
  SigninContext context{.state_folder = dir.path(), .client = signin_http_client(server.origin())};
  const auto result = sign_out_everywhere(context);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), SignoutError::NoVault);
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "device.lock"));
  // The failure comes before a refresh token is at hand, so there is nothing to log out with.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
