// The vault's tests on either platform: an entry of each test's own, and a look at what the
// system's store holds for it behind the library's back.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shared-signin/context.h"
#include "shared-signin/vault.h"

namespace signin_test {

inline const std::string kVaultToken = "refresh-token-0123456789/+=";

// The text the system's store holds for the context's entry (decoded from the store's own
// encoding), or nothing when it has no such entry.
std::optional<std::string> stored_text(const vemra::shared_signin::SigninContext& context);

class Vault : public testing::Test {
 protected:
  // Each test has an entry of its own, so none sees another's record.
  vemra::shared_signin::SigninContext context{.user = testing::UnitTest::GetInstance()->current_test_info()->name()};

  void TearDown() override { (void)vemra::shared_signin::delete_shared_record(context); }
};

}  // namespace signin_test
