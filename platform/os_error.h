// The operating system's own text for an error number, as the shell passes it on to pages.
#pragma once

#include <string>

namespace vemra::platform {

// "<message> (os error <code>)", e.g. "No such file or directory (os error 2)". The number is
// errno on Linux and a system error code (GetLastError) on Windows, where the text is
// FormatMessageW's: "The system cannot find the file specified. (os error 2)".
std::string os_error_text(int error_number);

}  // namespace vemra::platform
