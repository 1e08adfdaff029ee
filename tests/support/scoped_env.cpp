#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace vemra::test_support {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  set_env(name, value);
}

ScopedEnv::~ScopedEnv() { set_env(name_.c_str(), saved_); }

}  // namespace vemra::test_support
