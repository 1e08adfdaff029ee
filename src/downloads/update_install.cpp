#include "src/downloads/update_install.h"

#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/path_text.h"
#include "platform/process.h"
#include "platform/windows_start.h"
#include "src/downloads/download_files.h"
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {
namespace fs = std::filesystem;
namespace {

bool goes_to_desktop_opener(const InstallerLaunch& launch) {
  return launch.argv.front() == "xdg-open" || platform::hands_to_desktop_opener(launch.argv);
}

}  // namespace

void exit_after_update(const UpdateExit& exit) {
  std::this_thread::sleep_for(kUpdateExitDelay);
  if (exit.request_exit && exit.request_exit(0)) return;
  if (exit.before_exit) exit.before_exit();
  std::_Exit(0);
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
  const DownloadFolder& folder = *download.folder;
  const std::string name = platform::path_to_utf8(file.filename());

  // Checked, changed and started through the folder opened at begin, never by its path.
  const std::optional<std::uint64_t> length = regular_file_length(folder, name);
  if (!length || *length == 0 || download.received != *length) return platform::CommandError{"incomplete download"};
  if (download.total != 0 && download.total != download.received) return platform::CommandError{"size mismatch"};

  InstallerLaunch launch = update_launch(folder.held_path(name));
  prepare_installer_file(launch, folder.fd(), name);
  if (goes_to_desktop_opener(launch)) {
    // The opener's program reads the file after the shell has ended, when a path through the
    // shell's descriptors leads nowhere: it gets the file's own path, checked to lead to the
    // folder held since begin.
    if (!folder.path_leads_here()) return platform::CommandError{"Failed to start installer: the download folder was replaced"};
    launch = update_launch(file);
  }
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
