#include "src/downloads/sibrel_install.h"

#include <cstdint>

#include "platform/process.h"
#include "src/downloads/installer_launch.h"

namespace vemra {
namespace fs = std::filesystem;

Result<fs::path> take_sibrel_download(SibrelSlot& slot) {
  DownloadState download;
  {
    auto guard = slot.lock();
    if (!guard) return error(guard.error());
    // Taken whatever follows: the page may begin the next add-on while this one installs.
    download.file_path = std::exchange(guard.value()->file_path, std::nullopt);
    download.total = guard.value()->total;
    download.received = guard.value()->received;
  }
  if (!download.file_path) return error("no download in progress");
  const fs::path& file = *download.file_path;

  std::error_code ec;
  std::uintmax_t length = fs::file_size(file, ec);
  if (ec || length == 0 || download.received != length ||
      (download.total != 0 && download.total != download.received)) {
    fs::remove(file, ec);
    return error("incomplete download");
  }
  return file;
}

CommandResult run_installer(const fs::path& file, std::string_view /*kind*/) {
  InstallerLaunch launch = sibrel_launch(file);
  prepare_installer_file(launch, file);
  auto code = platform::run_and_wait(launch.argv, {.no_console = launch.no_console});
  if (!code) return error(code.error());
  std::error_code ignored;
  fs::remove(file, ignored);
  return nlohmann::json{{"exit", static_cast<std::int32_t>(code.value())}};
}

CommandResult vemra_sibrel_install(SibrelSlot& slot, std::string_view kind) {
  auto file = take_sibrel_download(slot);
  if (!file) return error(file.error());
  return run_installer(file.value(), kind);
}

}  // namespace vemra
