#include "tests/support/scoped_env.h"

#include <stdlib.h>

namespace vemra::test_support {

void set_env(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

}  // namespace vemra::test_support
