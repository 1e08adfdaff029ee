#include "platform/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vemra::platform {

void fatal(std::string_view message, std::string_view cause) {
  std::string line(message);
  if (!cause.empty()) line.append(": ").append(cause);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(kFatalExitCode);
}

}  // namespace vemra::platform
