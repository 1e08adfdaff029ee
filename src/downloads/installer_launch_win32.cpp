// Windows: every add-on goes through cmd's `start`, and a downloaded file needs no execute bit.
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {

std::optional<InstallerLaunch> native_package_launch(const std::string& /*path*/) { return std::nullopt; }

void prepare_installer_file(const InstallerLaunch& /*launch*/, int /*folder_fd*/, const std::string& /*name*/) {}

}  // namespace vemra::downloads
