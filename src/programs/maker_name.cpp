#include "src/programs/maker_name.h"

#include <string>

#include "src/commands/unicode_text.h"

namespace vemra::programs {

bool names_the_maker(std::string_view text) {
  const std::string lowered = commands::unicode_lower(text);
  return lowered.find("vemra") != std::string::npos || lowered.find("ومرا") != std::string::npos;
}

}  // namespace vemra::programs
