// Programs of this system carry no ".exe": an executable file or an AppImage is one too.
#include "src/programs/program_launch.h"

namespace vemra::programs {
namespace fs = std::filesystem;

bool is_native_program(const fs::directory_entry& entry, const std::string& lowered_name) {
  if (lowered_name.ends_with(".appimage")) return true;
  std::error_code ec;
  fs::file_status status = entry.status(ec);
  return !ec && fs::is_regular_file(status) && (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                                                        fs::perms::others_exec)) != fs::perms::none;
}

}  // namespace vemra::programs
