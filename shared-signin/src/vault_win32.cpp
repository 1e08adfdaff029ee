/*
 * Keeps the shared sign-in record as one generic credential in the Windows Credential Manager.
 * Load, store and delete rebuild the same target name from the context and use the same credential
 * type, which together identify the entry. The record's text is stored as UTF-16 bytes and turned
 * back into UTF-8 on reading. A credential that does not exist is no failure: load gives an empty
 * result and delete succeeds.
 */
#include "shared-signin/vault.h"

#include <windows.h>
#include <wincred.h>

#include "text_win32.h"
#include "vemra/build_config.h"

namespace vemra::shared_signin {
namespace {

// The entry every program of the maker uses: see vault.h for the target name and the encoding.
std::wstring target_name(const VaultEntry& entry) { return win32::to_wide(entry.user + "." + entry.service); }

// Frees the block CredReadW allocates. The blob lies in that same block, so views of it end with
// this object.
struct OwnedCredential {
  PCREDENTIALW p = nullptr;
  OwnedCredential() = default;
  OwnedCredential(const OwnedCredential&) = delete;
  OwnedCredential& operator=(const OwnedCredential&) = delete;
  ~OwnedCredential() {
    if (p) CredFree(p);
  }
};

}  // namespace

std::pair<std::string, std::string> vault_entry_ids() {
  return {build::SIGNIN_VAULT_SERVICE, "shared"};
}

Expected<VaultEntry, VaultFailure> open_vault_entry(const SigninContext& context) {
  // The Credential Manager needs no connection: naming the entry is all.
  return VaultEntry{.service = context.service, .user = context.user, .store = nullptr};
}

Expected<std::optional<SharedRecord>, VaultFailure> load_shared_record(const SigninContext& context) {
  auto entry = open_vault_entry(context);
  if (!entry) return fail(entry.error());
  OwnedCredential credential;
  if (!CredReadW(target_name(entry.value()).c_str(), CRED_TYPE_GENERIC, 0, &credential.p)) {
    // Read at once, since a later API call may overwrite the code.
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return std::optional<SharedRecord>();
    return fail(win32::error_text(code));
  }
  const DWORD size = credential.p->CredentialBlobSize;
  // The size counts bytes and a wchar_t has two here, so a blob of 7 bytes cannot be whole UTF-16
  // text.
  if (size % sizeof(wchar_t) != 0) return fail(VaultFailure("the stored value is not valid text"));
  const std::wstring_view wide(reinterpret_cast<const wchar_t*>(credential.p->CredentialBlob), size / sizeof(wchar_t));
  const auto text = win32::to_utf8(wide);
  if (!text) return fail(VaultFailure("the stored value is not valid text"));
  return parse_shared_record(*text);
}

Expected<std::monostate, VaultFailure> store_shared_record(const SigninContext& context, std::string_view text) {
  auto entry = open_vault_entry(context);
  if (!entry) return fail(entry.error());
  // The credential holds plain pointers into these three strings, so they must stay alive and
  // unchanged until CredWriteW returns.
  std::wstring target = target_name(entry.value());
  std::wstring user = win32::to_wide(entry.value().user);
  std::wstring password = win32::to_wide(text);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user.data();
  // In bytes and without a terminator: ten ASCII characters give 20. A blob above the system's
  // limit makes CredWriteW fail, and that error is returned.
  credential.CredentialBlobSize = static_cast<DWORD>(password.size() * sizeof(wchar_t));
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(password.data());
  // This machine only: the record belongs with the device lock and state folder of this machine.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  // Replaces an earlier credential of the same target whole.
  if (!CredWriteW(&credential, 0)) return fail(win32::error_text(GetLastError()));
  return std::monostate{};
}

Expected<std::monostate, VaultFailure> delete_shared_record(const SigninContext& context) {
  auto entry = open_vault_entry(context);
  if (!entry) return fail(entry.error());
  if (!CredDeleteW(target_name(entry.value()).c_str(), CRED_TYPE_GENERIC, 0)) {
    const DWORD code = GetLastError();
    if (code != ERROR_NOT_FOUND) return fail(win32::error_text(code));
  }
  return std::monostate{};
}

}  // namespace vemra::shared_signin
