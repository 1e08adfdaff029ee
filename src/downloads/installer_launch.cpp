#include "src/downloads/installer_launch.h"

#include "platform/path_text.h"

namespace vemra::downloads {
namespace {

std::string lowered_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

InstallerLaunch update_launch(const std::filesystem::path& file) {
  std::string name = lowered_ascii(platform::path_to_utf8(file.filename()));
  std::string path = platform::path_to_utf8(file);
  if (name.ends_with(".exe") || name.ends_with(".msi")) {
    return {.argv = {"cmd", "/C", "start", "", path, "/S", "/UPDATE", "/R"}, .no_console = true};
  }
  if (name.ends_with(".appimage")) return {.argv = {path}, .needs_execute_bit = true};
  return {.argv = {"xdg-open", path}};
}

InstallerLaunch sibrel_launch(const std::filesystem::path& file) {
  std::string path = platform::path_to_utf8(file);
  if (auto native = native_package_launch(path)) return *native;
  std::vector<std::string> argv = {"cmd", "/C", "start", "", "/wait"};
  if (lowered_ascii(path).ends_with(".msi")) {
    argv.insert(argv.end(), {"msiexec", "/i", path, "/qn"});
  } else {
    argv.insert(argv.end(), {path, "/S"});
  }
  return {.argv = std::move(argv),
          .no_console = true,
          .needs_execute_bit = lowered_ascii(platform::path_to_utf8(file.filename())).ends_with(".appimage")};
}

}  // namespace vemra::downloads
