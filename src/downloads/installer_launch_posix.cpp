// Linux: a Debian package goes to the package manager, and an AppImage needs its execute bit.
#include "src/downloads/installer_launch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vemra::downloads {

std::optional<InstallerLaunch> native_package_launch(const std::string& path) {
  std::string lowered = path;
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!lowered.ends_with(".deb")) return std::nullopt;
  return InstallerLaunch{.argv = {"pkexec", "apt-get", "install", "-y", path}, .no_console = true};
}

void prepare_installer_file(const InstallerLaunch& launch, int folder_fd, const std::string& name) {
  if (!launch.needs_execute_bit) return;
  // A downloaded AppImage has no execute bit, and without it it cannot start.
  int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(fd, (info.st_mode & 07777) | S_IXUSR);
  ::close(fd);
}

}  // namespace vemra::downloads
