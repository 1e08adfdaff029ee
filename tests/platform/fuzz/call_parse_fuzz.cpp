// The call reader against nlohmann: the same values for every text nlohmann reads within 512
// levels, a refusal for every text it refuses, and never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/call_parse.h"

namespace {

// The deepest nesting of a text nlohmann read (iteratively: its depth is the input's).
int depth_of(const nlohmann::json& root) {
  int deepest = 0;
  std::vector<std::pair<const nlohmann::json*, int>> todo{{&root, 0}};
  while (!todo.empty()) {
    auto [value, depth] = todo.back();
    todo.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& item : *value) todo.push_back({&item, depth + 1});
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto ours = vemra::platform::parse_call_arguments(text);
  // nlohmann skips a byte-order mark (page calls never carry one) and takes a NUL for the end
  // of the text; a raw NUL is a control character, which JSON has nowhere.
  if (text.starts_with("\xEF\xBB\xBF")) return 0;
  if (text.find('\0') != std::string_view::npos) {
    if (ours) __builtin_trap();
    return 0;
  }
  auto theirs = nlohmann::json::parse(text, nullptr, false);
  if (theirs.is_discarded()) {
    if (ours) __builtin_trap();
    return 0;
  }
  if (depth_of(theirs) > vemra::platform::kMaxCallDepth) {
    if (ours) __builtin_trap();
    return 0;
  }
  if (!ours || ours.value() != theirs) __builtin_trap();
  return 0;
}
