// A locked keyring (run through with-keyring.sh). In a process of its own:
// once locked, the collection cannot be unlocked here without a prompt.
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include "shared-signin/context.h"
#include "shared-signin/vault.h"

using namespace vemra::shared_signin;

namespace {

TEST(VaultLocked, LockedCollectionIsNotNoRecord) {
  const SigninContext context{.user = "locked"};
  const auto record = make_shared_record("u", "refresh-token-0123456789");
  ASSERT_TRUE(store_shared_record(context, shared_record_to_json(*record)));

  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  ASSERT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, nullptr), 1);
  g_list_free(objects);
  ASSERT_TRUE(secret_collection_get_locked(collection));

  // Nobody can answer the unlock prompt here, so the record cannot be read:
  // that is a failure, never "no record".
  const auto loaded = load_shared_record(context);
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());

  g_object_unref(collection);
  g_object_unref(service);
}

}  // namespace
