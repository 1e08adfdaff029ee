#include "platform/os_error.h"

#include <string.h>

namespace vemra::platform {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r: thread-safe, answers either `buffer` or a static text.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace vemra::platform
