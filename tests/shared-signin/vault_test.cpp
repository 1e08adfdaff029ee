// The vault against a real gnome-keyring in a private D-Bus session
// (run through with-keyring.sh).
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <vector>

#include "shared-signin/context.h"
#include "shared-signin/vault.h"
#include "vemra/build_config.h"

using namespace vemra::shared_signin;

namespace {

const std::string kToken = "refresh-token-0123456789/+=";

// Reads the stored secret behind the library's back, to see it untouched.
std::optional<std::string> raw_secret(const SigninContext& context) {
  const SecretSchema schema = {vemra::build::SIGNIN_VAULT_SERVICE, SECRET_SCHEMA_NONE,
                               {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  GError* error = nullptr;
  gchar* text = secret_password_lookup_sync(&schema, nullptr, &error, "service",
                                            context.service.c_str(), "user", context.user.c_str(),
                                            nullptr);
  if (error) g_error_free(error);
  if (!text) return std::nullopt;
  std::string copy = text;
  secret_password_free(text);
  return copy;
}

class Vault : public testing::Test {
 protected:
  // Each test has an entry of its own, so none sees another's record.
  SigninContext context{.user = testing::UnitTest::GetInstance()->current_test_info()->name()};

  void TearDown() override { (void)delete_shared_record(context); }
};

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

TEST_F(Vault, OpeningCreatesNothing) {
  auto entry = open_vault_entry(context);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(entry.value().service, context.service);
  EXPECT_EQ(entry.value().user, context.user);
  EXPECT_EQ(raw_secret(context), std::nullopt);
}

TEST_F(Vault, StoreThenLoadGivesTheRecord) {
  const auto record = make_shared_record("user-1", kToken);
  ASSERT_TRUE(record);
  const std::string text = shared_record_to_json(*record);
  ASSERT_TRUE(store_shared_record(context, text));
  EXPECT_EQ(raw_secret(context), text);
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded.value());
  EXPECT_EQ(*loaded.value(), *record);
}

TEST_F(Vault, StoreReplacesWhole) {
  const auto first = make_shared_record("first", kToken);
  const auto second = make_shared_record("second", kToken + "x");
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*first)));
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*second)));
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded && loaded.value());
  EXPECT_EQ(loaded.value()->user_id, "second");
}

TEST_F(Vault, MissingEntryIsNoRecord) {
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded.value());
}

TEST_F(Vault, DeleteMissingSucceedsAndDeleteRemoves) {
  EXPECT_TRUE(delete_shared_record(context));
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("u", kToken))));
  EXPECT_TRUE(delete_shared_record(context));
  EXPECT_EQ(raw_secret(context), std::nullopt);
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.value());
  EXPECT_TRUE(delete_shared_record(context));
}

TEST_F(Vault, EntriesAreKeptApartByIds) {
  SigninContext other{.service = "com.example.elsewhere", .user = context.user};
  ASSERT_TRUE(store_shared_record(other, shared_record_to_json(*make_shared_record("u", kToken))));
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.value());
  EXPECT_TRUE(delete_shared_record(other));
}

TEST_F(Vault, CorruptTextIsNoRecordAndStaysUntouched) {
  for (const std::string& text : std::vector<std::string>{"not json", "{\"v\":2,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", ""}) {
    ASSERT_TRUE(store_shared_record(context, text));
    const auto loaded = load_shared_record(context);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(loaded.value()) << text;
    EXPECT_EQ(raw_secret(context), text);
  }
}

TEST_F(Vault, SecretThatIsNotTextFailsTheRead) {
  ASSERT_TRUE(store_shared_record(context, "{\"v\":1,\xFF\xFE}"));
  const auto loaded = load_shared_record(context);
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());
}

}  // namespace
