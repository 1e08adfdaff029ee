// Sign-out everywhere against a real keyring (with-keyring.sh), a local
// server and a second process holding the lock.
#include <gtest/gtest.h>

#include <limits>

#include "shared-signin/clock.h"
#include "shared-signin/sign_out.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"
#include "support.h"

using namespace vemra::shared_signin;
using namespace std::chrono_literals;

namespace {

// Runs sign_out_everywhere as a whole and checks what it leaves behind: the record in the keyring,
// the logout request at the server, the signed-out stamp and the lock file. The fixture supplies a
// fresh folder and server and a vault user per test; the cases vary the record, the server's
// answer, the old stamp and who holds the lock. On success the returned value tells whether a
// valid record was found.
const std::string kToken = "refresh-token-0123456789";

class SignOut : public testing::Test {
 protected:
  signin_test::TempDir dir;
  signin_test::LocalServer server;
  // Stands after dir and server because it uses both. The running test's name serves as the user,
  // which keeps the tests' records apart in the one keyring.
  SigninContext context{.user = testing::UnitTest::GetInstance()->current_test_info()->name(),
                        .state_folder = dir.path() / "state",
                        .client = signin_http_client(server.origin())};

  void SetUp() override {
    server.answer("/api/auth/logout", {.status = 204});
  }
  // The keyring outlives the test's folder, so the entry is removed here. The result is dropped
  // because a test may have left no record.
  void TearDown() override { (void)delete_shared_record(context); }

  void store_record() {
    // The dereference needs a record that can be made: kToken has 24 bytes, within the 16 to 4096
    // allowed.
    ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("u", kToken))));
  }
  bool record_exists() {
    const auto loaded = load_shared_record(context);
    // Two questions: ok says that the vault answered, has_value that it held an entry.
    return loaded.ok() && loaded.value().has_value();
  }
  bool lock_file_exists() { return std::filesystem::exists(context.state_folder / "device.lock"); }
};

TEST_F(SignOut, NoRecordMakesNoCallAndRaisesStamp) {
  const auto before = static_cast<std::int64_t>(now_unix_ms());
  const auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result.value());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_GE(read_signed_out_at(context.state_folder), before);
  EXPECT_FALSE(lock_file_exists());
}

TEST_F(SignOut, RecordIsLoggedOutDeletedAndStamped) {
  store_record();
  const auto before = static_cast<std::int64_t>(now_unix_ms());
  const auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result.value());
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/api/auth/logout");
  EXPECT_EQ(seen[0].body, "{\"everywhere\":true,\"refreshToken\":\"" + kToken + "\"}");
  EXPECT_FALSE(record_exists());
  EXPECT_GE(read_signed_out_at(context.state_folder), before);
  EXPECT_FALSE(lock_file_exists());
}

// A refusing server and an unreachable one alike: the record goes, the stamp rises.
TEST_F(SignOut, ServerAnswerDecidesNothing) {
  server.answer("/api/auth/logout", {.status = 401});
  for (const std::string& origin : {server.origin(), signin_test::refused_origin()}) {
    SCOPED_TRACE(origin);
    context.client = signin_http_client(origin);
    // Each round needs a new record and a stamp set back to 0, or the second origin would be
    // judged by what the first round left.
    store_record();
    write_signed_out_at(context.state_folder, 0);
    const auto result = sign_out_everywhere(context);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.value());
    EXPECT_FALSE(record_exists());
    EXPECT_GT(read_signed_out_at(context.state_folder), 0);
  }
}

TEST_F(SignOut, CorruptRecordCountsAsNone) {
  // Stored as raw text, past make_shared_record, so the entry exists but cannot be read. It yields
  // no token, so no call is made, yet the stamp still rises.
  ASSERT_TRUE(store_shared_record(context, "garbage"));
  const auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result.value());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_GT(read_signed_out_at(context.state_folder), 0);
}

struct StampCase {
  const char* name;
  std::int64_t old_stamp;
  std::optional<std::int64_t> expected;  // nullopt: the clock's now
};

class SignOutStamp : public SignOut, public testing::WithParamInterface<StampCase> {};

TEST_P(SignOutStamp, AlwaysGrows) {
  const StampCase& c = GetParam();
  write_signed_out_at(context.state_folder, c.old_stamp);
  const auto before = static_cast<std::int64_t>(now_unix_ms());
  ASSERT_TRUE(sign_out_everywhere(context));
  const std::int64_t stamp = read_signed_out_at(context.state_folder);
  if (c.expected) {
    EXPECT_EQ(stamp, *c.expected);
  } else {
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, static_cast<std::int64_t>(now_unix_ms()));
  }
}

constexpr std::int64_t kFuture = 4'102'444'800'000;  // 2100-01-01
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The new stamp is the clock's now or the old stamp plus one, whichever is later: 1000 gives now,
// 4102444800000 gives 4102444800001. The largest int64 has no successor and stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Signin, SignOutStamp,
    testing::Values(StampCase{"past_stamp_gives_now", 1000, std::nullopt},
                    StampCase{"negative_stamp_gives_now", -5, std::nullopt},
                    StampCase{"future_stamp_plus_one", kFuture, kFuture + 1},
                    StampCase{"largest_stamp_stays", kMax, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignOut, LockHeldElsewhereIsBusyAndChangesNothing) {
  store_record();
  write_signed_out_at(context.state_folder, 77);
  signin_test::Helper holder({"hold-forever", context.state_folder.string()});
  // The helper prints this once it owns the lock, so sign-out cannot get there first.
  ASSERT_EQ(holder.read_line(), "held");
  // The helper does not let go, so the whole wait is spent; a short one keeps the test quick.
  context.lock_wait = 500ms;
  const auto result = sign_out_everywhere(context);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), SignoutError::Busy);
  EXPECT_TRUE(record_exists());
  EXPECT_EQ(read_signed_out_at(context.state_folder), 77);
  EXPECT_TRUE(server.requests().empty());
  // The file still holds the helper's process id: the failed attempt neither removed nor rewrote
  // it.
  EXPECT_EQ(signin_test::read_file(context.state_folder / "device.lock"), std::to_string(holder.pid()));
}

TEST_F(SignOut, StateFolderThatCannotBeMadeIsBusy) {
  store_record();
  signin_test::write_file(dir.path() / "file", "x");
  // The parent is a regular file, so no folder can be made under it. Without the folder there is
  // no lock, which is reported as Busy before the record is touched.
  context.state_folder = dir.path() / "file" / "state";
  const auto result = sign_out_everywhere(context);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), SignoutError::Busy);
  EXPECT_TRUE(record_exists());
}

}  // namespace
