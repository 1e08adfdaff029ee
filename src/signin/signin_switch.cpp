/*
 * Turns an environment variable into an on or off answer, with the rule kept apart from the read.
 */
#include "src/signin/signin_switch.h"

#include <cstdlib>

#include "src/commands/unicode_text.h"

namespace vemra::signin {

bool shared_signin_on_for(std::optional<std::string_view> value) {
  if (!value) return true;
  // " 0 " gives false; "00", "false" and empty text give true.
  return !(commands::is_valid_utf8(*value) && commands::trim_white_space(*value) == "0");
}

bool shared_signin_enabled() {
  const char* value = std::getenv("VEMRA_SHARED_SIGNIN");
  return shared_signin_on_for(value ? std::optional<std::string_view>(value) : std::nullopt);
}

}  // namespace vemra::signin
