// The fatal-error convention: message, ": " and the cause where there is one, exit code 101.
#pragma once

#include <string_view>

namespace vemra::platform {

inline constexpr int kFatalExitCode = 101;

[[noreturn]] void fatal(std::string_view message, std::string_view cause = {});

}  // namespace vemra::platform
