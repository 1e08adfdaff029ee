#include "src/downloads/update_install.h"

#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/process.h"
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {
namespace fs = std::filesystem;

void exit_after_update(const UpdateExit& exit) {
  std::this_thread::sleep_for(kUpdateExitDelay);
  if (exit.request_exit && exit.request_exit(0)) return;
  if (exit.before_exit) exit.before_exit();
  ::_exit(0);
}

platform::CommandResult vemra_update_install(UpdateSlot& slot, const UpdateExit& exit) {
  DownloadState download;
  {
    auto guard = slot.lock();
    if (!guard) return guard.failure();
    if (!guard.value()->file_path) return platform::CommandError{"no download in progress"};
    download = guard.value().state();
  }
  const fs::path& file = *download.file_path;

  std::error_code ec;
  std::uintmax_t length = fs::file_size(file, ec);
  if (ec || length == 0 || download.received != length) return platform::CommandError{"incomplete download"};
  if (download.total != 0 && download.total != download.received) return platform::CommandError{"size mismatch"};

  InstallerLaunch launch = update_launch(file);
  prepare_installer_file(launch, file);
  auto started = platform::start_detached(launch.argv, {.stdin_mode = platform::Input::inherit,
                                                        .stdout_mode = platform::Output::null_device,
                                                        .stderr_mode = platform::Output::null_device,
                                                        .no_console = launch.no_console});
  if (!started) return platform::CommandError{"Failed to start installer: " + started.error()};

  try {
    std::thread(exit_after_update, exit).detach();
  } catch (const std::system_error&) {
    // No thread to spare: wait here instead; the shell must still end for the installer.
    exit_after_update(exit);
  }
  return nlohmann::json(path_text(file));
}

}  // namespace vemra::downloads
