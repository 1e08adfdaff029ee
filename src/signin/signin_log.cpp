/*
 * Builds the complete diagnostic line in memory, then hands it to standard error in one call and
 * flushes it.
 */
#include "src/signin/signin_log.h"

#include <cstdio>
#include <string>

namespace vemra::signin {

void signin_log(std::string_view message) {
  std::string line = "[vemra-signin] ";
  line.append(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace vemra::signin
