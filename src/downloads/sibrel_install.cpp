#include "src/downloads/sibrel_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/windows_start.h"
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {
namespace fs = std::filesystem;
namespace {

// A new folder of its own for one run, inside the slot's folder. Several shells of this user
// share that folder, so the name is random and taken only when it is free.
platform::Result<std::string> make_run_folder(int folder_fd) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "run-%08x%08x", random(), random());
    if (::mkdirat(folder_fd, name, 0700) == 0) return std::string(name);
    if (errno != EEXIST) return platform::CommandError{platform::os_error_text(errno)};
  }
  return platform::CommandError{platform::os_error_text(EEXIST)};
}

void remove_run(int folder_fd, const std::string& run_name, const std::string& file_name) {
  ::unlinkat(folder_fd, (run_name + "/" + file_name).c_str(), 0);
  ::unlinkat(folder_fd, run_name.c_str(), AT_REMOVEDIR);
}

}  // namespace

platform::Result<InstallRun> take_sibrel_download(SibrelSlot& slot) {
  DownloadState download;
  platform::Result<std::string> run_name = platform::CommandError{""};
  {
    auto guard = slot.lock();
    if (!guard) return guard.failure();
    // Taken whatever follows: the page may begin the next add-on while this one installs.
    download.file_path = std::exchange(guard.value()->file_path, std::nullopt);
    download.folder = std::exchange(guard.value()->folder, nullptr);
    download.total = guard.value()->total;
    download.received = guard.value()->received;
    if (!download.file_path) return platform::CommandError{"no download in progress"};
    // Moved at once, under the lock: from here on a begin of the same name makes a new file.
    run_name = make_run_folder(download.folder->fd());
    if (run_name) {
      std::string moved = run_name.value() + "/" + download.file_path->filename().string();
      if (::renameat(download.folder->fd(), download.file_path->filename().c_str(), download.folder->fd(),
                     moved.c_str()) != 0) {
        ::unlinkat(download.folder->fd(), run_name.value().c_str(), AT_REMOVEDIR);
        run_name = platform::CommandError{platform::os_error_text(errno)};
      }
    }
  }
  const int folder_fd = download.folder->fd();
  const std::string file_name = download.file_path->filename().string();
  if (!run_name) {
    ::unlinkat(folder_fd, file_name.c_str(), 0);
    return platform::CommandError{"incomplete download"};
  }

  struct stat info;
  bool readable = ::fstatat(folder_fd, (run_name.value() + "/" + file_name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISREG(info.st_mode);
  auto length = readable ? static_cast<std::uint64_t>(info.st_size) : 0;
  if (!readable || length == 0 || download.received != length ||
      (download.total != 0 && download.total != download.received)) {
    remove_run(folder_fd, run_name.value(), file_name);
    return platform::CommandError{"incomplete download"};
  }
  fs::path run_folder = download.folder->path() / run_name.value();
  return InstallRun{.file = run_folder / file_name, .folder = run_folder};
}

platform::CommandResult run_installer(const InstallRun& run, std::string_view /*kind*/, SibrelSlot& slot) {
  InstallerLaunch launch = sibrel_launch(run.file);
  prepare_installer_file(launch, run.file);
  // Asked before the run: an installer may remove its own file.
  const bool for_opener = platform::hands_to_desktop_opener(launch.argv);
  auto code = platform::run_and_wait(launch.argv, {.no_console = launch.no_console});
  if (!code) return code.failure();
  if (for_opener) {
    slot.keep_until_next_begin(run.folder);
  } else {
    std::error_code ignored;
    fs::remove_all(run.folder, ignored);
  }
  return nlohmann::json{{"exit", static_cast<std::int32_t>(code.value())}};
}

platform::CommandResult vemra_sibrel_install(SibrelSlot& slot, std::string_view kind) {
  auto run = take_sibrel_download(slot);
  if (!run) return run.failure();
  return run_installer(run.value(), kind, slot);
}

}  // namespace vemra::downloads
