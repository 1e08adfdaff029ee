// How the shell starts installers: the program and arguments for a self-update and for an
// add-on run (on Windows quoted into cmd.exe's command line by platform/windows_command_line.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vemra::downloads {

struct InstallerLaunch {
  std::vector<std::string> argv;  // argv[0] is the program
  bool no_console = false;        // CREATE_NO_WINDOW in the Windows build
  bool needs_execute_bit = false; // the file itself is the program (an AppImage)
};

// The self-update launch, chosen by the file name lowered to ASCII: ".exe"/".msi" through
// "cmd" "/C" "start" "" <path> "/S" "/UPDATE" "/R" without a console; ".appimage" the file
// itself; anything else "xdg-open" <path>.
InstallerLaunch update_launch(const std::filesystem::path& file);

// The add-on run: "cmd" "/C" "start" "" "/wait" then "msiexec" "/i" <path> "/qn" for ".msi"
// (by the whole path lowered), else <path> "/S"; without a console. An ".appimage" file name
// needs its execute bit, as `start` runs it as the program itself here. A ".deb" is installed
// as a Linux desktop installs a package without questions, elevated and waited for:
// "pkexec" "apt-get" "install" "-y" <path>; the desktop's opener would return before reading it.
InstallerLaunch sibrel_launch(const std::filesystem::path& file);

// The platform's own installer of a package, when it has one for `path`: on Linux a ".deb" (by
// the whole path lowered) goes to "pkexec" "apt-get" "install" "-y" <path>; none on Windows,
// where every add-on goes through cmd's `start`.
std::optional<InstallerLaunch> native_package_launch(const std::string& path);

// Gives the file `name` in the folder open as `folder_fd` its owner execute bit when `launch`
// needs it (Linux; Windows has no such bit); a link there is not followed. A failure is left for
// the start to report.
void prepare_installer_file(const InstallerLaunch& launch, int folder_fd, const std::string& name);

}  // namespace vemra::downloads
