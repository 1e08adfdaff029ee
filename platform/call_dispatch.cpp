#include "platform/call_dispatch.h"

#include "platform/app.h"
#include "platform/core_facilities.h"

namespace vemra::platform {

void dispatch_call(App& app, const InvokeHandler& handler, InvokeCall& call) {
  call.app = &app;
  const std::string label = call.window ? call.window->label() : std::string();
  if (auto refusal = capability_refusal(app.context(), call.command, label, call.origin)) {
    call.responder.reject(*refusal);
    return;
  }
  dispatch_granted(app, handler, call);
}

void dispatch_granted(App& app, const InvokeHandler& handler, InvokeCall& call) {
  call.app = &app;
  std::string_view key = call.command;
  if (key.starts_with("core:")) {
    std::string_view rest = key.substr(5);
    std::size_t bar = rest.find('|');
    std::string_view facility = rest.substr(0, bar);
    std::string_view command = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    if (!core_facility_registered(facility)) {
      call.responder.reject("plugin " + std::string(facility) + " not found");
      return;
    }
    call_core_facility(app, call, facility, command);
    return;
  }
  if (!handler || !handler(call)) call.responder.reject("Command " + call.command + " not found");
}

}  // namespace vemra::platform
