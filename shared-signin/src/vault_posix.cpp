/*
 * Keeps one shared sign-in record in the desktop's Secret Service through libsecret. Load, store
 * and delete each open the entry anew, build the same two lookup attributes from it and make
 * blocking libsecret calls, so those attributes are what ties a stored item to a later search. An
 * absent record is a normal result, while errors from libsecret become failure text. Small owning
 * wrappers release the GLib objects on every return path.
 */
#include "shared-signin/vault.h"

#include <libsecret/secret.h>

#include "text.h"
#include "vemra/build_config.h"

namespace vemra::shared_signin {
namespace {

// One schema for every program of the maker, named after the shared service id.
const SecretSchema* record_schema() {
  // Static, because callers keep using the returned pointer after this function ends. The
  // attribute names must match those given in entry_attributes, since libsecret checks attributes
  // against the schema.
  static const SecretSchema schema = {
      build::SIGNIN_VAULT_SERVICE,
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &schema;
}

constexpr const char* kItemLabel = "Vemra shared sign-in";

// Sole owner of a C object, which Free releases once. It cannot be copied, since two owners would
// release the same pointer twice.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  Owned() = default;
  explicit Owned(T* raw) : p(raw) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (p) Free(p);
  }
  // For C functions that fill an out parameter. It releases nothing, so `p` must still be null
  // when the address is handed over.
  T** out() { return &p; }
};

using OwnedError = Owned<GError, g_error_free>;
using OwnedAttributes = Owned<GHashTable, g_hash_table_unref>;
// secret_value_unref takes an untyped pointer, so it cannot be the template's Free argument
// directly.
void free_value(SecretValue* value) { secret_value_unref(value); }
using OwnedValue = Owned<SecretValue, free_value>;

// Drops the reference held for each element as well as the list nodes.
void free_item_list(GList* list) { g_list_free_full(list, g_object_unref); }
using OwnedItems = Owned<GList, free_item_list>;

VaultFailure failure_text(const GError* error, const char* otherwise) {
  return error && error->message ? error->message : otherwise;
}

// Casts back to the type open_vault_entry put into the untyped `store`. The pointer is borrowed
// and holds only while the entry lives.
SecretService* service_of(const VaultEntry& entry) {
  return static_cast<SecretService*>(entry.store.get());
}

OwnedAttributes entry_attributes(const VaultEntry& entry) {
  // The null pointer ends the variadic list. Owned has no move constructor, so the result is built
  // directly in the caller's variable.
  return OwnedAttributes(secret_attributes_build(record_schema(), "service", entry.service.c_str(),
                                                 "user", entry.user.c_str(), nullptr));
}

}  // namespace

std::pair<std::string, std::string> vault_entry_ids() {
  return {build::SIGNIN_VAULT_SERVICE, "shared"};
}

Expected<VaultEntry, VaultFailure> open_vault_entry(const SigninContext& context) {
  OwnedError error;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out());
  if (!service) return fail(failure_text(error.p, "the Secret Service is not available"));
  // The shared pointer takes over the service reference; the last copy of the entry drops it.
  return VaultEntry{.service = context.service,
                    .user = context.user,
                    .store = std::shared_ptr<void>(service, g_object_unref)};
}

Expected<std::optional<SharedRecord>, VaultFailure> load_shared_record(const SigninContext& context) {
  auto entry = open_vault_entry(context);
  if (!entry) return fail(entry.error());
  const OwnedAttributes attributes = entry_attributes(entry.value());
  OwnedError error;
  // A locked collection is unlocked here, which may ask the user; a locked
  // item must not read as a missing one.
  const OwnedItems items(secret_service_search_sync(
      service_of(entry.value()), record_schema(), attributes.p,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      error.out()));
  // Tested before the list, because a failed search also returns null and would otherwise pass for
  // a missing record.
  if (error.p) return fail(failure_text(error.p, "the credential store cannot be searched"));
  if (!items.p) return std::optional<SharedRecord>();

  // Without SECRET_SEARCH_ALL the search returns at most one item. It is borrowed from `items`,
  // which keeps it alive.
  auto* item = static_cast<SecretItem*>(items.p->data);
  if (secret_item_get_locked(item)) return fail(VaultFailure("the credential store is locked"));
  OwnedValue value(secret_item_get_secret(item));
  // The search can return an item whose secret was not loaded. Loading it explicitly yields an
  // error to report, and `error` is still null here, as GLib requires.
  if (!value.p) {
    if (!secret_item_load_secret_sync(item, nullptr, error.out()))
      return fail(failure_text(error.p, "the shared record cannot be read"));
    value.p = secret_item_get_secret(item);
    if (!value.p) return fail(VaultFailure("the shared record cannot be read"));
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.p, &length);
  // Built from the length, so no terminator is relied on. The view points into `value`, which
  // outlives the parsing below.
  const std::string_view secret(bytes ? bytes : "", bytes ? length : 0);
  if (!valid_utf8(secret)) return fail(VaultFailure("the stored value is not valid text"));
  return parse_shared_record(secret);
}

Expected<std::monostate, VaultFailure> store_shared_record(const SigninContext& context, std::string_view text) {
  auto entry = open_vault_entry(context);
  if (!entry) return fail(entry.error());
  const OwnedAttributes attributes = entry_attributes(entry.value());
  // The explicit size lets `text` be a view without a terminating null.
  const OwnedValue value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
  OwnedError error;
  // Replaces any item with the same attributes, so the record changes whole.
  if (!secret_service_store_sync(service_of(entry.value()), record_schema(), attributes.p,
                                 SECRET_COLLECTION_DEFAULT, kItemLabel, value.p, nullptr,
                                 error.out()))
    return fail(failure_text(error.p, "the shared record cannot be stored"));
  return std::monostate{};
}

Expected<std::monostate, VaultFailure> delete_shared_record(const SigninContext& context) {
  auto entry = open_vault_entry(context);
  if (!entry) return fail(entry.error());
  const OwnedAttributes attributes = entry_attributes(entry.value());
  OwnedError error;
  // False without an error means nothing matched: already deleted.
  if (!secret_service_clear_sync(service_of(entry.value()), record_schema(), attributes.p, nullptr,
                                 error.out()) &&
      error.p)
    return fail(failure_text(error.p, "the shared record cannot be deleted"));
  return std::monostate{};
}

}  // namespace vemra::shared_signin
