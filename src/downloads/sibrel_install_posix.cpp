// Linux: the taken add-on moves into a run folder held open and locked (flock) for the run.
#include "src/downloads/sibrel_install.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/windows_start.h"
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRunPrefix = "run-";

// The run folder `name` in `folder_fd`, opened (no link followed) and locked; -1 with errno
// set when it cannot be opened or, with `wait` false, another holder has it.
int open_locked(int folder_fd, const char* name, bool wait) {
  int fd = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    int failure = errno;
    ::close(fd);
    errno = failure;
    return -1;
  }
  return fd;
}

// A new folder of its own for one run, inside the slot's folder, held and locked. Several
// shells of this user share that folder, so the name is random and taken only when it is free.
platform::Result<std::shared_ptr<RunFolder>> make_run_folder(const std::shared_ptr<const DownloadFolder>& folder) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "run-%08x%08x", random(), random());
    if (::mkdirat(folder->fd(), name, 0700) != 0) {
      if (errno == EEXIST) continue;
      return platform::CommandError{platform::os_error_text(errno)};
    }
    int fd = open_locked(folder->fd(), name, true);
    if (fd < 0) {
      int failure = errno;
      ::unlinkat(folder->fd(), name, AT_REMOVEDIR);
      return platform::CommandError{platform::os_error_text(failure)};
    }
    return std::make_shared<RunFolder>(folder, name, fd);
  }
  return platform::CommandError{platform::os_error_text(EEXIST)};
}

// Empties the run folder held as `run_fd` (it holds files only) and removes it from `folder_fd`.
void remove_run_folder(int folder_fd, const std::string& name, int run_fd) {
  int listing = ::dup(run_fd);
  if (listing >= 0) {
    if (DIR* dir = ::fdopendir(listing)) {
      ::rewinddir(dir);  // the copy shares the held descriptor's place
      std::vector<std::string> entries;
      while (dirent* entry = ::readdir(dir)) {
        std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") entries.emplace_back(entry_name);
      }
      ::closedir(dir);
      for (const std::string& entry : entries) ::unlinkat(run_fd, entry.c_str(), 0);
    } else {
      ::close(listing);
    }
  }
  ::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

RunFolder::~RunFolder() { ::close(fd_); }

fs::path InstallRun::held_file() const { return folder->slot_folder().held_path(fs::path(folder->name()) / file_name); }

platform::Result<InstallRun> take_sibrel_download(SibrelSlot& slot) {
  platform::Result<std::shared_ptr<RunFolder>> run = platform::CommandError{""};
  auto taken = take_download(slot, [&](const DownloadState& download) {
    run = make_run_folder(download.folder);
    if (run) {
      if (::renameat(download.folder->fd(), download.file_path->filename().c_str(), run.value()->fd(),
                     download.file_path->filename().c_str()) != 0) {
        int failure = errno;
        remove_run_folder(download.folder->fd(), run.value()->name(), run.value()->fd());
        run = platform::CommandError{platform::os_error_text(failure)};
      }
    }
  });
  if (!taken) return taken.failure();
  const DownloadState& download = taken.value();
  const std::string file_name = download.file_path->filename().string();
  if (!run) {
    ::unlinkat(download.folder->fd(), file_name.c_str(), 0);
    return platform::CommandError{"incomplete download"};
  }
  const RunFolder& folder = *run.value();

  struct stat info;
  bool readable = ::fstatat(folder.fd(), file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  auto length = readable ? static_cast<std::uint64_t>(info.st_size) : 0;
  if (!readable || length == 0 || download.received != length ||
      (download.total != 0 && download.total != download.received)) {
    remove_run_folder(download.folder->fd(), folder.name(), folder.fd());
    return platform::CommandError{"incomplete download"};
  }
  return InstallRun{.folder = std::move(run).value(), .file_name = file_name};
}

platform::CommandResult run_installer(const InstallRun& run, std::string_view /*kind*/, SibrelSlot& slot) {
  InstallerLaunch launch = sibrel_launch(run.held_file());
  prepare_installer_file(launch, run.folder->fd(), run.file_name);
  // Asked before the run: an installer may remove its own file.
  const bool for_opener = platform::hands_to_desktop_opener(launch.argv);
  auto code = platform::run_and_wait(launch.argv, {.no_console = launch.no_console});
  if (!code) return code.failure();
  if (for_opener) {
    slot.keep_for_the_shells_run(run.folder);
  } else {
    remove_run_folder(run.folder->slot_folder().fd(), run.folder->name(), run.folder->fd());
  }
  return nlohmann::json{{"exit", static_cast<std::int32_t>(code.value())}};
}

void remove_earlier_sibrel_runs(const fs::path& temp_root) {
  auto folder = DownloadFolder::open(temp_root / kSibrelFolder);
  if (!folder) return;
  const int folder_fd = folder.value()->fd();
  std::vector<std::string> runs;
  int listing = ::dup(folder_fd);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  ::rewinddir(dir);  // the copy shares the held descriptor's place
  while (dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(kRunPrefix)) runs.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : runs) {
    // Locked by a running shell: its run goes on, or its opener still reads.
    int run_fd = open_locked(folder_fd, name.c_str(), false);
    if (run_fd < 0) continue;
    remove_run_folder(folder_fd, name, run_fd);
    ::close(run_fd);
  }
}

}  // namespace vemra::downloads
