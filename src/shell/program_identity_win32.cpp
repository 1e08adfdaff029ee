#include "src/shell/program_identity.h"

#include "platform/os.h"

namespace vemra::shell {

void identify_program(const context::AppContext& app_context) {
  platform::set_application_identity(app_context.config.identifier);
}

}  // namespace vemra::shell
