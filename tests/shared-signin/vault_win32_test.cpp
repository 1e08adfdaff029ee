// The vault on the Credential Manager: the record's text is the password of one generic
// credential, in UTF-16LE.
#include <windows.h>
#include <wincred.h>

#include <string>

#include "vault_fixture.h"

using namespace vemra::shared_signin;
using signin_test::kVaultToken;
using signin_test::Vault;

namespace {

std::wstring target_of(const SigninContext& context) {
  const std::string target = context.user + "." + context.service;
  return std::wstring(target.begin(), target.end());  // the test ids are ASCII
}

// The stored password as bytes, to see its encoding.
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

}  // namespace

namespace signin_test {

// The tests' texts are ASCII: each of their characters is one UTF-16 unit below 0x80.
std::optional<std::string> stored_text(const SigninContext& context) {
  const auto blob = raw_blob(context);
  if (!blob) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i + 1 < blob->size(); i += 2) {
    if ((*blob)[i + 1] != '\0' || static_cast<unsigned char>((*blob)[i]) >= 0x80) return "<not ASCII: " + *blob + ">";
    text.push_back((*blob)[i]);
  }
  if (blob->size() % 2 != 0) return "<odd size: " + *blob + ">";
  return text;
}

}  // namespace signin_test

namespace {

TEST_F(Vault, TheRecordIsTheUtf16PasswordOfTheDocumentedTarget) {
  const std::string text = shared_record_to_json(*make_shared_record("user-1", kVaultToken));
  ASSERT_TRUE(store_shared_record(context, text));
  EXPECT_EQ(raw_blob(context), utf16le(text));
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
