#include "src/shell/page_scripts.h"

namespace vemra::shell {

const std::string& page_scripts() {
  static const std::string scripts;
  return scripts;
}

}  // namespace vemra::shell
