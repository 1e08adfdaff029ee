// The sign-in tasks and the hand-off where no Secret Service exists (with-keyring.sh --no-keyring).
#include <gtest/gtest.h>

#include "platform/memory/memory_app.h"
#include "own_hosts.h"
#include "src/signin/signin_commands.h"
#include "src/signin/signin_tasks.h"
#include "src/signin/startup_handoff.h"
#include "support.h"
#include "vemra/build_config.h"

namespace vemra::signin {
namespace {

// The server gives good answers to both calls that lead to a record, so the missing credential
// store is the only thing that can make the tasks fail.
TEST(NoVault, EveryChangeOfTheRecordIsNoVault) {
  signin_test::TempDir dir;
  const auto folder = dir.path() / "signin";
  signin_test::ScopedEnv chosen("VEMRA_SIGNIN_DIR", folder.string());
  signin_test::ScopedEnv on("VEMRA_SHARED_SIGNIN", std::nullopt);
  signin_test::LocalServer server;
  server.answer("/api/sso/ticket", {.body = R"({"ticket":"minted-ticket-0123456789"})"});
  server.answer("/api/sso/client-session",
                {.body = R"({"user":{"id":"u1"},"token":"t","refreshToken":"fresh-refresh-token-77aa"})"});

  testing::internal::CaptureStderr();
  EXPECT_EQ(mint_shared_record(folder, "page-token", server.origin()).error(), SigninOutcome::NoVault);
  EXPECT_EQ(adopt_shared_record(folder, "a-ticket", server.origin()).error(), SigninOutcome::NoVault);
  EXPECT_EQ(forget_shared_record(folder, server.origin()).error(), SigninOutcome::NoVault);
  const std::string start = signin_test::own_address("/x");
  // At start-up the missing store is no error for the caller: the start address comes back
  // unchanged, and the reason is only logged.
  EXPECT_EQ(startup_signin_handoff(start, server.origin()), start);
  const auto main = std::make_shared<platform::memory::MemoryWindow>(
      "main", platform::WindowOptions{.label = "main", .url = start});
  // The state command answers signed_in false instead of failing, and it logs nothing: the four
  // lines expected below come from the three tasks and the hand-off.
  EXPECT_EQ(vemra_signin_state(*main).value().dump(), R"({"signed_in":false})");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[vemra-signin] mint: no-vault\n[vemra-signin] adopt: no-vault\n[vemra-signin] forget: no-vault\n"
            "[vemra-signin] start: own sign-in (no-vault)\n");
  // A task that fails must leave no lock file behind, or later tasks could find the device busy.
  EXPECT_FALSE(std::filesystem::exists(folder / "device.lock"));
  EXPECT_FALSE(std::filesystem::exists(folder / "signed-out-at"));  // a failed sign-out raises no stamp
}

}  // namespace
}  // namespace vemra::signin
