// The page's window commands: change the calling window, open further panel windows, start a
// second copy of the shell.
#pragma once

#include <optional>
#include <string>

#include "platform/app.h"
#include "platform/invoke.h"

namespace vemra::shell {

// Keeps ASCII letters, digits, "-" and "_", at most 48 of them; "vemra-game" when none is left.
std::string window_label(const std::optional<std::string>& label);
// The given title, or "ومرا" when none is given.
std::string default_window_title(const std::optional<std::string>& title);
// Lower bound first, then upper bound.
double clamp_size(std::optional<double> value, double fallback, double low, double high);

// The init script of a further window: its page global, then the page scripts.
std::string opened_window_init_script(std::string_view serialized_panel_url);

platform::Result<nlohmann::json> vemra_window_ctl(platform::Window& window, const std::string& op,
                                        std::optional<double> width, std::optional<double> height);
platform::Result<nlohmann::json> vemra_open_window(platform::App& app, const std::string& url, std::optional<double> width,
                                         std::optional<double> height, const std::optional<std::string>& label,
                                         const std::optional<std::string>& title);
platform::Result<nlohmann::json> vemra_open_app_window(const std::string& url);

// Router arms: read the context and the page arguments in the table's order, then run the command.
platform::CommandResult run_window_ctl(platform::InvokeCall& call);
platform::CommandResult run_open_window(platform::InvokeCall& call);
platform::CommandResult run_open_app_window(platform::InvokeCall& call);

}  // namespace vemra::shell
