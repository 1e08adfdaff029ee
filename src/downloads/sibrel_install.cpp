// What both platforms' add-on installs share: taking the download, and the install itself.
#include "src/downloads/sibrel_install.h"

#include <utility>

namespace vemra::downloads {

platform::Result<DownloadState> take_download(SibrelSlot& slot, const std::function<void(const DownloadState&)>& move) {
  auto guard = slot.lock();
  if (!guard) return guard.failure();
  DownloadState download;
  download.file_path = std::exchange(guard.value()->file_path, std::nullopt);
  download.folder = std::exchange(guard.value()->folder, nullptr);
  download.total = guard.value()->total;
  download.received = guard.value()->received;
  if (!download.file_path) return platform::CommandError{"no download in progress"};
  move(download);
  return download;
}

platform::CommandResult vemra_sibrel_install(SibrelSlot& slot, std::string_view kind) {
  auto run = take_sibrel_download(slot);
  if (!run) return run.failure();
  return run_installer(run.value(), kind, slot);
}

}  // namespace vemra::downloads
