#include "src/shell/program_identity.h"

namespace vemra::shell {

void identify_program(const context::AppContext&) {}

}  // namespace vemra::shell
