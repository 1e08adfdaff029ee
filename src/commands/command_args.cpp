/*
 * Turns the JSON arguments of a page call into typed values, or into an error naming the command.
 * The argument readers all rest on one lookup that tells a raw-bytes call, an absent key and a
 * found value apart. Optional readers treat an absent key and a JSON null alike, while the
 * required text reader refuses both. The window check reads no arguments, only where the call came
 * from.
 */
#include "src/commands/command_args.h"

#include <cmath>

namespace vemra::commands {
namespace {

using nlohmann::json;

platform::CommandError missing_key(const platform::InvokeCall& call, const char* key) {
  return platform::CommandError{"command " + call.command + " is missing the argument `" + key + "`"};
}

platform::CommandError invalid(const platform::InvokeCall& call, const char* key, const char* expected) {
  return platform::CommandError{"invalid argument `" + std::string(key) + "` for command " + call.command + ": expected " +
                      expected};
}

// The value under `key`, or an error when the page sent raw bytes instead of arguments.
platform::Result<const json*> lookup(const platform::InvokeCall& call, const char* key) {
  if (call.body)
    return platform::CommandError{"command " + call.command + " expected the argument `" + key +
                        "` but the page sent raw bytes"};
  // Arguments that are no object count as an absent key, which each reader then judges by its own
  // rule.
  if (!call.args.is_object()) return static_cast<const json*>(nullptr);
  auto it = call.args.find(key);
  // The pointer leads into `call.args`, so it holds only while the call is alive and unchanged.
  return it == call.args.end() ? nullptr : &*it;
}

}  // namespace

platform::Result<std::string> text_arg(const platform::InvokeCall& call, const char* key) {
  auto value = lookup(call, key);
  if (!value) return value.failure();
  // The Result was tested above; this tests the pointer inside it. A JSON null is present, so it
  // gets the "expected a string" error instead.
  if (!value.value()) return missing_key(call, key);
  if (!value.value()->is_string()) return invalid(call, key, "a string");
  return value.value()->get<std::string>();
}

platform::Result<std::optional<std::string>> optional_text_arg(const platform::InvokeCall& call, const char* key) {
  auto value = lookup(call, key);
  if (!value) return value.failure();
  if (!value.value() || value.value()->is_null()) return std::optional<std::string>();
  if (!value.value()->is_string()) return invalid(call, key, "a string or null");
  return std::optional<std::string>(value.value()->get<std::string>());
}

platform::Result<std::optional<double>> optional_number_arg(const platform::InvokeCall& call, const char* key) {
  auto value = lookup(call, key);
  if (!value) return value.failure();
  if (!value.value() || value.value()->is_null()) return std::optional<double>();
  // Accepts whole numbers too: 3 is read as 3.0.
  if (!value.value()->is_number()) return invalid(call, key, "a number or null");
  return std::optional<double>(value.value()->get<double>());
}

platform::Result<std::optional<std::uint64_t>> optional_count_arg(const platform::InvokeCall& call, const char* key) {
  auto value = lookup(call, key);
  if (!value) return value.failure();
  const json* v = value.value();
  if (!v || v->is_null()) return std::optional<std::uint64_t>();
  // The parser stores non-negative whole numbers as unsigned, but JSON built in code may hold them
  // as signed, hence the second test. Both -1 and 3.0 are refused, the latter being a
  // floating-point value.
  if (v->is_number_unsigned()) return std::optional<std::uint64_t>(v->get<std::uint64_t>());
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
    return std::optional<std::uint64_t>(static_cast<std::uint64_t>(v->get<std::int64_t>()));
  return invalid(call, key, "a non-negative whole number or null");
}

platform::Result<std::optional<float>> rate_arg(const platform::InvokeCall& call, const char* key) {
  auto value = optional_number_arg(call, key);
  if (!value) return value.failure();
  if (!value.value()) return std::optional<float>();
  // Narrowing rounds to the nearest float, so 1.1 does not keep its double value.
  return std::optional<float>(static_cast<float>(*value.value()));
}

platform::Result<platform::WindowHandle> calling_window(const platform::InvokeCall& call) {
  if (!call.window) return platform::CommandError{"command " + call.command + " was not called from a window"};
  // With several web views in one window, the window alone would not tell which of them called.
  if (!call.sole_webview)
    return platform::CommandError{"command " + call.command + " needs the calling web view to be its window's only one"};
  return call.window;
}

}  // namespace vemra::commands
