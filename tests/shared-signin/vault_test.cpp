// The vault against the system's credential store: a real gnome-keyring in a private D-Bus
// session (run through with-keyring.sh) on Linux, the Credential Manager on Windows.
#include <vector>

#include "vault_fixture.h"
#include "vemra/build_config.h"

using namespace vemra::shared_signin;
using signin_test::kVaultToken;
using signin_test::stored_text;
using signin_test::Vault;

namespace {

// The literal length and user name pin the pair: comparing with the build constant alone would
// still pass if that constant changed. A default context must carry the same ids, or programs
// would look at different entries.
TEST(VaultIds, AreTheSharedPair) {
  const auto [service, user] = vault_entry_ids();
  EXPECT_EQ(service, vemra::build::SIGNIN_VAULT_SERVICE);
  EXPECT_EQ(service.size(), 23u);
  EXPECT_EQ(user, "shared");
  const SigninContext context;
  EXPECT_EQ(context.service, service);
  EXPECT_EQ(context.user, user);
  EXPECT_EQ(context.lock_wait, std::chrono::seconds(3));
}

// Looks into the store directly, since a load through the library could not tell a missing entry
// from an unusable one.
TEST_F(Vault, OpeningCreatesNothing) {
  auto entry = open_vault_entry(context);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry.value().service, context.service);
  EXPECT_EQ(entry.value().user, context.user);
  EXPECT_EQ(stored_text(context), std::nullopt);
}

// The store is checked before the load, so a failure shows whether writing or reading went wrong.
// The token's "/", "+" and "=" must survive the trip through JSON.
TEST_F(Vault, StoreThenLoadGivesTheRecord) {
  const auto record = make_shared_record("user-1", kVaultToken);
  ASSERT_TRUE(record);
  const std::string text = shared_record_to_json(*record);
  ASSERT_TRUE(store_shared_record(context, text));
  EXPECT_EQ(stored_text(context), text);
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded.value());
  EXPECT_EQ(*loaded.value(), *record);
}

// Both fields differ between the two records, so a mix of old and new would show.
TEST_F(Vault, StoreReplacesWhole) {
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("first", kVaultToken))));
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("second", kVaultToken + "x"))));
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded && loaded.value());
  EXPECT_EQ(loaded.value()->user_id, "second");
  EXPECT_EQ(loaded.value()->refresh_token, kVaultToken + "x");
}

// The result has two levels: the outer one says whether the read worked, the inner one whether
// there was a record. A missing entry is a success with an empty inside.
TEST_F(Vault, MissingEntryIsNoRecord) {
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded.value());
}

// Deleting is repeatable: it succeeds before the entry exists and again after it is gone.
TEST_F(Vault, DeleteMissingSucceedsAndDeleteRemoves) {
  EXPECT_TRUE(delete_shared_record(context));
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("u", kVaultToken))));
  EXPECT_TRUE(delete_shared_record(context));
  EXPECT_EQ(stored_text(context), std::nullopt);
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.value());
  EXPECT_TRUE(delete_shared_record(context));
}

// Same user, other service: the load must match on both ids. The other entry is deleted here
// because TearDown removes only the fixture's own.
TEST_F(Vault, EntriesAreKeptApartByIds) {
  SigninContext other{.service = "com.example.elsewhere", .user = context.user};
  ASSERT_TRUE(store_shared_record(other, shared_record_to_json(*make_shared_record("u", kVaultToken))));
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.value());
  EXPECT_TRUE(delete_shared_record(other));
}

// Text that is not JSON and a record with "v" 2 both count as no record, not as an error. Loading
// must neither delete nor rewrite them, so the stored text is compared again afterwards.
TEST_F(Vault, CorruptTextIsNoRecordAndStaysUntouched) {
  for (const std::string& text :
       std::vector<std::string>{"not json", "{\"v\":2,\"user_id\":\"u\",\"refresh_token\":\"" + kVaultToken + "\"}", ""}) {
    ASSERT_TRUE(store_shared_record(context, text));
    const auto loaded = load_shared_record(context);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(loaded.value()) << text;
    EXPECT_EQ(stored_text(context), text);
  }
}

}  // namespace
