// An environment variable set (or, with nullopt, unset) for the life of one object.
#pragma once

#include <optional>
#include <string>

namespace vemra::test_support {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Sets or unsets a variable for good (a test's own clean start).
void set_env(const char* name, const std::optional<std::string>& value);

}  // namespace vemra::test_support
