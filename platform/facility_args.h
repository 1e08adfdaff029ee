// Argument reading shared by the core facilities.
#pragma once

#include <optional>
#include <string>

#include "platform/invoke.h"

namespace vemra::platform {

inline std::optional<std::string> facility_text_arg(const InvokeCall& call, const char* key) {
  if (!call.args.is_object()) return std::nullopt;
  auto it = call.args.find(key);
  if (it == call.args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

inline void reject_missing(InvokeCall& call, const char* key) {
  call.responder.reject("invalid argument `" + std::string(key) + "` for command " + call.command);
}

}  // namespace vemra::platform
