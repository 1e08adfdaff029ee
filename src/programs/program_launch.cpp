#include "src/programs/program_launch.h"

#include <algorithm>

#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "src/commands/unicode_text.h"
#include "src/programs/maker_name.h"

namespace vemra::programs {
namespace fs = std::filesystem;

bool find_program_exe(const fs::directory_entry& entry) {
  std::string name = commands::unicode_lower(platform::path_to_utf8(entry.path().filename()));
  if (name.starts_with("unins")) return false;
  return name.ends_with(".exe") || is_native_program(entry, name);
}

platform::Result<std::vector<fs::path>> folder_programs(const fs::path& folder) {
  auto entries = folder_entries(folder);
  if (!entries) return entries.failure();
  std::vector<fs::path> programs;
  for (const fs::directory_entry& entry : entries.value()) {
    if (find_program_exe(entry)) programs.push_back(entry.path());
  }
  std::sort(programs.begin(), programs.end());
  return programs;
}

platform::CommandResult vemra_sibrel_launch(std::string_view path) {
  std::size_t first = path.find_first_not_of('"');
  std::string target(first == std::string_view::npos ? std::string_view()
                                                     : path.substr(first, path.find_last_not_of('"') - first + 1));
  if (!names_the_maker(target)) return platform::CommandError{"not a Vemra program"};
  // No file's name holds a NUL; the disk would read the path only up to it.
  if (target.find('\0') != std::string::npos) return platform::CommandError{"not installed"};
  std::error_code ec;
  const fs::file_status status = fs::status(platform::path_from_utf8(target), ec);  // links followed
  if (ec || !fs::exists(status)) return platform::CommandError{"not installed"};
  if (fs::is_directory(status)) {
    auto programs = folder_programs(platform::path_from_utf8(target));
    if (!programs) return programs.failure();
    if (programs.value().empty()) return platform::CommandError{"no program in this folder"};
    target = platform::path_to_utf8(programs.value().front());
  }
  auto started = platform::start_detached({"explorer.exe", target}, {});
  if (!started) return started.failure();
  return nlohmann::json(nullptr);
}

}  // namespace vemra::programs
