// What `reg query` prints for the installer's language value.
#pragma once

#include <string>

namespace vemra::shell {

inline std::string reg_value(const std::string& value) {
  return "\r\nHKEY_CURRENT_USER\\Software\\vemra\\Vemra-sundrel\r\n    Installer Language    REG_SZ    " + value +
         "\r\n\r\n";
}

}  // namespace vemra::shell
