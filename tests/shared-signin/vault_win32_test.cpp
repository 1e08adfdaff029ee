// The vault against the Credential Manager (under Wine in the Windows build's tests).
#include <windows.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shared-signin/context.h"
#include "shared-signin/vault.h"
#include "vemra/build_config.h"

using namespace vemra::shared_signin;

namespace {

const std::string kToken = "refresh-token-0123456789/+=";

std::wstring target_of(const SigninContext& context) {
  const std::string target = context.user + "." + context.service;
  return std::wstring(target.begin(), target.end());  // the test ids are ASCII
}

// Reads the stored password behind the library's back, as bytes, to see its encoding.
std::optional<std::string> raw_blob(const SigninContext& context) {
  PCREDENTIALW credential = nullptr;
  if (!CredReadW(target_of(context).c_str(), CRED_TYPE_GENERIC, 0, &credential)) return std::nullopt;
  std::string blob(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
  CredFree(credential);
  return blob;
}

std::string utf16le(const std::string& ascii) {
  std::string bytes;
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

void write_raw_blob(const SigninContext& context, const std::string& blob) {
  std::wstring target = target_of(context);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(blob.data()));
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(CredWriteW(&credential, 0)) << GetLastError();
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
}

TEST_F(Vault, TheRecordIsTheUtf16PasswordOfTheDocumentedTarget) {
  const auto record = make_shared_record("user-1", kToken);
  ASSERT_TRUE(record);
  const std::string text = shared_record_to_json(*record);
  ASSERT_TRUE(store_shared_record(context, text));
  EXPECT_EQ(raw_blob(context), utf16le(text));
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(loaded.value());
  EXPECT_EQ(*loaded.value(), *record);
}

TEST_F(Vault, OpeningCreatesNothing) {
  ASSERT_TRUE(open_vault_entry(context));
  EXPECT_EQ(raw_blob(context), std::nullopt);
}

TEST_F(Vault, StoreReplacesWhole) {
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("first", kToken))));
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("second", kToken + "x"))));
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded && loaded.value());
  EXPECT_EQ(loaded.value()->user_id, "second");
  EXPECT_EQ(loaded.value()->refresh_token, kToken + "x");
}

TEST_F(Vault, MissingEntryIsNoRecordAndDeletingItSucceeds) {
  const auto loaded = load_shared_record(context);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded.value());
  EXPECT_TRUE(delete_shared_record(context));
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*make_shared_record("u", kToken))));
  EXPECT_TRUE(delete_shared_record(context));
  EXPECT_EQ(raw_blob(context), std::nullopt);
  const auto again = load_shared_record(context);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again.value());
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
  for (const std::string& text : std::vector<std::string>{
           "not json", "{\"v\":2,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", ""}) {
    ASSERT_TRUE(store_shared_record(context, text));
    const auto loaded = load_shared_record(context);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_FALSE(loaded.value()) << text;
    EXPECT_EQ(raw_blob(context), utf16le(text));
  }
}

TEST_F(Vault, PasswordThatIsNotTextFailsTheRead) {
  // An odd number of bytes, and an unpaired surrogate.
  for (const std::string& blob : {utf16le("{\"v\":1}") + "x", utf16le("{\"v\":1") + std::string("\x00\xD8", 2)}) {
    write_raw_blob(context, blob);
    const auto loaded = load_shared_record(context);
    ASSERT_FALSE(loaded);
    EXPECT_FALSE(loaded.error().empty());
  }
}

}  // namespace
