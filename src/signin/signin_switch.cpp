#include "src/signin/signin_switch.h"

#include <cstdlib>

#include "src/signin/white_space.h"

namespace vemra::signin {

bool shared_signin_on_for(std::optional<std::string_view> value) {
  if (!value) return true;
  const auto trimmed = trim_white_space(*value);
  return !(trimmed && *trimmed == "0");
}

bool shared_signin_enabled() {
  const char* value = std::getenv("VEMRA_SHARED_SIGNIN");
  return shared_signin_on_for(value ? std::optional<std::string_view>(value) : std::nullopt);
}

}  // namespace vemra::signin
