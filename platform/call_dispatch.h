// What happens to every page call once the channel has attributed it: the capability check,
// then a core facility or the application's handler.
#pragma once

#include <optional>
#include <string>

#include "context/app_context.h"
#include "platform/invoke.h"

namespace vemra::platform {

// The refusal text when the capability grants `key` to no grant matching the window and the
// calling page; nothing when the call may go on.
std::optional<std::string> capability_refusal(const context::AppContext& context, std::string_view key,
                                              std::string_view window_label, const CallOrigin& origin);

// The capability check, then dispatch_granted.
void dispatch_call(App& app, const InvokeHandler& handler, InvokeCall& call);

// A call that passed the capability check: to its core facility or the application's handler.
void dispatch_granted(App& app, const InvokeHandler& handler, InvokeCall& call);

}  // namespace vemra::platform
