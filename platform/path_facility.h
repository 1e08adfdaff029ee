// The path facility: path arithmetic and the user's base folders.
#pragma once

#include <string_view>

#include "platform/invoke.h"

namespace vemra::platform {

class App;

void call_path(App& app, InvokeCall& call, std::string_view command);

}  // namespace vemra::platform
