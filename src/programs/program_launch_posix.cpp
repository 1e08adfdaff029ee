// Programs of this system carry no ".exe": an executable file or an AppImage is one too.
#include "src/programs/program_launch.h"

#include "platform/os_error.h"

namespace vemra::programs {
namespace fs = std::filesystem;

bool is_native_program(const fs::directory_entry& entry, const std::string& lowered_name) {
  if (lowered_name.ends_with(".appimage")) return true;
  std::error_code ec;
  fs::file_status status = entry.status(ec);
  return !ec && fs::is_regular_file(status) && (status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                                                        fs::perms::others_exec)) != fs::perms::none;
}

platform::Result<std::vector<fs::directory_entry>> folder_entries(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // Here the code is errno, whichever category libstdc++ files it under.
  if (ec) return platform::CommandError{platform::os_error_text(ec.value())};
  std::vector<fs::directory_entry> entries;
  // Entries that cannot be read are passed over.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) entries.push_back(*it);
  return entries;
}

}  // namespace vemra::programs
