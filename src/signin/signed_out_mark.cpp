/*
 * Holds the sign-out stamp in a function-local static, which is initialised once even if several
 * threads make the first call.
 */
#include "src/signin/signed_out_mark.h"

namespace vemra::signin {

std::atomic<std::int64_t>& last_seen_signed_out_at() {
  static std::atomic<std::int64_t> stamp{0};
  return stamp;
}

}  // namespace vemra::signin
