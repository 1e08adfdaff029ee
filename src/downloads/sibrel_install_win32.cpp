// Windows: the taken add-on is moved, under the slot's lock, into a run folder of its own inside
// the slot's folder held since begin, so a begin of the same name makes a new file meanwhile.
// Nothing else holds a run folder: a running installer's file cannot be removed, so a folder
// still in use is never emptied by another shell, and a folder that is not empty stays.
#include "src/downloads/sibrel_install.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/process.h"
#include "src/downloads/download_files.h"
#include "src/downloads/installer_launch.h"

namespace vemra::downloads {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRunPrefix = "run-";

platform::CommandError os_failure(DWORD code) { return platform::CommandError{platform::os_error_text(static_cast<int>(code))}; }

// Removes the files of the run folder `run` (its installer's, once it has ended) and the folder
// itself; what is still in use stays, and so does its folder.
void remove_run_folder(const fs::path& run) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((run / L"*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((run / entry.cFileName).c_str());
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryW(run.c_str());
}

// A new run folder inside the slot's folder, under a free random name (shells of this user share
// the slot's folder).
platform::Result<std::string> make_run_folder(const DownloadFolder& folder) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "run-%08x%08x", random(), random());
    if (CreateDirectoryW((folder.path() / name).c_str(), nullptr)) return std::string(name);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return os_failure(GetLastError());
  }
  return os_failure(ERROR_ALREADY_EXISTS);
}

}  // namespace

RunFolder::~RunFolder() = default;

fs::path InstallRun::held_file() const {
  return folder->slot_folder().held_path(platform::path_from_utf8(folder->name()) / platform::path_from_utf8(file_name));
}

platform::Result<InstallRun> take_sibrel_download(SibrelSlot& slot) {
  platform::Result<std::string> run = platform::CommandError{""};
  auto taken = take_download(slot, [&](const DownloadState& download) {
    run = make_run_folder(*download.folder);
    if (run) {
      const fs::path run_path = download.folder->path() / run.value();
      const fs::path from = download.folder->path() / download.file_path->filename();
      if (!MoveFileExW(from.c_str(), (run_path / download.file_path->filename()).c_str(), 0)) {
        const DWORD failure = GetLastError();
        RemoveDirectoryW(run_path.c_str());
        run = os_failure(failure);
      }
    }
  });
  if (!taken) return taken.failure();
  const DownloadState& download = taken.value();
  const std::string file_name = platform::path_to_utf8(download.file_path->filename());
  if (!run) {
    remove_file(*download.folder, file_name);
    return platform::CommandError{"incomplete download"};
  }
  auto folder = std::make_shared<const RunFolder>(download.folder, run.value(), -1);
  auto length = regular_file_length(*download.folder, run.value() + "\\" + file_name);
  if (!length || *length == 0 || download.received != *length ||
      (download.total != 0 && download.total != download.received)) {
    remove_run_folder(download.folder->path() / run.value());
    return platform::CommandError{"incomplete download"};
  }
  return InstallRun{.folder = std::move(folder), .file_name = file_name};
}

platform::CommandResult run_installer(const InstallRun& run, std::string_view /*kind*/, SibrelSlot& /*slot*/) {
  InstallerLaunch launch = sibrel_launch(run.held_file());
  auto code = platform::run_and_wait(launch.argv, {.no_console = launch.no_console});
  if (!code) return code.failure();
  remove_run_folder(run.folder->slot_folder().path() / run.folder->name());
  return nlohmann::json{{"exit", static_cast<std::int32_t>(code.value())}};
}

void remove_earlier_sibrel_runs(const fs::path& temp_root) {
  auto folder = DownloadFolder::open(temp_root / kSibrelFolder);
  if (!folder) return;
  std::vector<fs::path> runs;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder.value()->path() / L"run-*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const bool is_run = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                        platform::path_to_utf8(entry.cFileName).starts_with(kRunPrefix);
    if (is_run) runs.push_back(folder.value()->path() / entry.cFileName);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  for (const fs::path& run : runs) remove_run_folder(run);
}

}  // namespace vemra::downloads
