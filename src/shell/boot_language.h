// The language the installer ran in, read from its registry value.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_config.h"

namespace vemra::shell {

// Runs a program without a console window and gives its standard output, or nothing when it
// cannot be started.
using CaptureOutput = std::function<std::optional<std::string>(const std::vector<std::string>& argv)>;

// "fa", "en", "ar" or "" from `reg query` output; nothing when the output holds no usable
// number, so the next publisher is tried.
std::optional<std::string> parse_installer_language(std::string_view reg_output);

// Asks `reg` under each publisher candidate in turn.
std::string boot_language(const context::AppConfig& config, const CaptureOutput& run);

}  // namespace vemra::shell
