#include "shared-signin/sign_out.h"

#include <algorithm>
#include <limits>

#include "shared-signin/clock.h"
#include "shared-signin/device_lock.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"

namespace vemra::shared_signin {
namespace {

// The stamp only grows: one past the old one when the clock is not ahead of it.
std::int64_t next_stamp(std::int64_t old_stamp) {
  const std::uint64_t now = now_unix_ms();
  const auto now_signed = static_cast<std::int64_t>(
      std::min<std::uint64_t>(now, std::numeric_limits<std::int64_t>::max()));
  const std::int64_t after_old =
      old_stamp == std::numeric_limits<std::int64_t>::max() ? old_stamp : old_stamp + 1;
  return std::max(now_signed, after_old);
}

Expected<bool, SignoutError> sign_out_locked(SigninContext& context) {
  auto loaded = load_shared_record(context);
  if (!loaded) return fail(SignoutError::NoVault);
  const bool existed = loaded.value().has_value();
  // The server is asked once; its answer changes nothing here.
  if (existed) logout_everywhere(context.client, loaded.value()->refresh_token);
  if (!delete_shared_record(context)) return fail(SignoutError::NoVault);
  write_signed_out_at(context.state_folder, next_stamp(read_signed_out_at(context.state_folder)));
  return existed;
}

}  // namespace

Expected<bool, SignoutError> sign_out_everywhere(SigninContext& context) {
  auto lock = acquire_device_lock(context.state_folder, context.lock_wait);
  if (!lock) return fail(SignoutError::Busy);
  auto result = sign_out_locked(context);
  release_device_lock(lock.value());
  return result;
}

}  // namespace vemra::shared_signin
