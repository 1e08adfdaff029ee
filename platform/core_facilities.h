// The platform's own core facilities, answered without the application's handler.
#pragma once

#include <string_view>
#include <vector>

#include "platform/invoke.h"

namespace vemra::platform {

class App;

// The facilities this build registers, in the order they are registered. Tray is not one.
const std::vector<std::string_view>& registered_core_facilities();
bool core_facility_registered(std::string_view facility);

// Answers a call of `command` of `facility` through the call's responder.
void call_core_facility(App& app, InvokeCall& call, std::string_view facility, std::string_view command);

// The shell platform's own version, answered to pages by the app facility.
inline constexpr const char* kShellPlatformVersion = "1.0.0";

}  // namespace vemra::platform
