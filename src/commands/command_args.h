// Reads a page command's arguments the way the router promises: context parameters first,
// then the page arguments, each refused with a message naming the command and the key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/invoke.h"

namespace vemra::commands {

platform::Result<std::string> text_arg(const platform::InvokeCall& call, const char* key);
platform::Result<std::optional<std::string>> optional_text_arg(const platform::InvokeCall& call, const char* key);
platform::Result<std::optional<double>> optional_number_arg(const platform::InvokeCall& call, const char* key);
platform::Result<std::optional<std::uint64_t>> optional_count_arg(const platform::InvokeCall& call, const char* key);
platform::Result<std::optional<float>> rate_arg(const platform::InvokeCall& call, const char* key);

// Reads one argument into `var`, or answers the call with the reading's error.
#define VEMRA_ARG(var, expr)                              \
  auto var##_read = (expr);                               \
  if (!var##_read) return std::move(var##_read).failure(); \
  auto var = std::move(var##_read).value()

// The window whose own web view made the call.
platform::Result<platform::WindowHandle> calling_window(const platform::InvokeCall& call);

}  // namespace vemra::commands
