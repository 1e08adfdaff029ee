// The vault on the Secret Service: the secret is the record's text itself.
#include <libsecret/secret.h>

#include "vault_fixture.h"
#include "vemra/build_config.h"

using namespace vemra::shared_signin;
using signin_test::Vault;

namespace signin_test {

std::optional<std::string> stored_text(const SigninContext& context) {
  // With SECRET_SCHEMA_NONE the schema's name takes part in the match, so name and attributes must
  // both equal those the library stores under.
  const SecretSchema schema = {vemra::build::SIGNIN_VAULT_SERVICE, SECRET_SCHEMA_NONE,
                               {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  GError* error = nullptr;
  gchar* text = secret_password_lookup_sync(&schema, nullptr, &error, "service",
                                            context.service.c_str(), "user", context.user.c_str(),
                                            nullptr);
  // A failed lookup and a missing entry both end as nothing here.
  if (error) g_error_free(error);
  if (!text) return std::nullopt;
  // Copied first, because secret_password_free() wipes the text.
  std::string copy = text;
  secret_password_free(text);
  return copy;
}

}  // namespace signin_test

namespace {

// The bytes FF and FE never occur in UTF-8. Such a secret must give an error, unlike readable text
// that is no valid record.
TEST_F(Vault, SecretThatIsNotTextFailsTheRead) {
  ASSERT_TRUE(store_shared_record(context, "{\"v\":1,\xFF\xFE}"));
  const auto loaded = load_shared_record(context);
  ASSERT_FALSE(loaded);
  EXPECT_FALSE(loaded.error().empty());
}

}  // namespace
