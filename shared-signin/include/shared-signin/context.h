// What the sign-in operations take; each caller builds one per operation.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "shared-signin/server_calls.h"
#include "vemra/build_config.h"

namespace vemra::shared_signin {

struct SigninContext {
  std::string service = build::SIGNIN_VAULT_SERVICE;
  std::string user = "shared";
  std::filesystem::path state_folder;
  std::chrono::nanoseconds lock_wait = std::chrono::seconds(3);
  SigninClient client;
};

}  // namespace vemra::shared_signin
