// The shared record's entry in the user's credential store. Every program of the
// maker names it by the same two ids, so they all find the same entry.
//
// Linux (vault_posix.cpp): an item of the Secret Service (GNOME Keyring, KWallet)
// with the attributes "service" and "user", under a schema named after the service.
// Windows (vault_win32.cpp): one generic credential of the Credential Manager whose
// target name is "<user>.<service>" ("shared.com.vemra.shared-signin" with the
// default service), user name <user>, kept on this machine (CRED_PERSIST_LOCAL_MACHINE).
// Its password is the record's text in UTF-16LE without a terminator, as Windows
// stores any password text, so the Credential Manager shows it as it is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "shared-signin/context.h"
#include "shared-signin/expected.h"
#include "shared-signin/record.h"

namespace vemra::shared_signin {

// (service, user): SIGNIN_VAULT_SERVICE and "shared".
std::pair<std::string, std::string> vault_entry_ids();

// A named entry of a reachable credential store. Opening creates nothing.
struct VaultEntry {
  std::string service;
  std::string user;
  std::shared_ptr<void> store;  // the Secret Service connection
};

// A failure is the credential-store client's own text; callers never show it.
using VaultFailure = std::string;

Expected<VaultEntry, VaultFailure> open_vault_entry(const SigninContext& context);

// A record; nullopt when there is none or its text breaks the rules (the entry
// is left as it is); or a failure text.
Expected<std::optional<SharedRecord>, VaultFailure> load_shared_record(const SigninContext& context);

Expected<std::monostate, VaultFailure> store_shared_record(const SigninContext& context, std::string_view text);

// A missing entry counts as deleted.
Expected<std::monostate, VaultFailure> delete_shared_record(const SigninContext& context);

}  // namespace vemra::shared_signin
