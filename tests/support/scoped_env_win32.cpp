#include "tests/support/scoped_env.h"

#include <stdlib.h>

namespace vemra::test_support {

// The C runtime has no empty variables: setting one to "" removes it.
void set_env(const char* name, const std::optional<std::string>& value) { _putenv_s(name, value ? value->c_str() : ""); }

}  // namespace vemra::test_support
