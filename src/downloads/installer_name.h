// The rule that turns a page-given file name into an installer's name.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace vemra::downloads {

// The page-given file name cleaned to a safe installer name (last path component, only
// A-Z a-z 0-9 - . _, no leading or trailing dots, 1 to 128 characters, a known installer
// ending), or "bad installer name" / "unsupported installer kind".
platform::Result<std::string> check_installer_name(std::string_view filename);

}  // namespace vemra::downloads
