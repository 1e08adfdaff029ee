// The own-page test and the three commands built on it.
#pragma once

#include "platform/window.h"

namespace vemra::shell {

// The main window showing an https page on the panel's host.
bool is_own_page(platform::Window& window);

platform::Result<nlohmann::json> vemra_gate_open(platform::Window& window);
platform::Result<nlohmann::json> vemra_gate_show(platform::Window& window);
platform::Result<nlohmann::json> vemra_app_ready(platform::Window& window);

}  // namespace vemra::shell
