// Installing a downloaded add-on: the installer runs silently and the shell waits for it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "src/downloads/download_slots.h"

namespace vemra::downloads {

// A folder of one run inside the add-on slot's folder, held open and locked (flock) while this
// object lives: a shell that starts later removes only run folders nobody holds.
class RunFolder {
 public:
  RunFolder(std::shared_ptr<const DownloadFolder> slot_folder, std::string name, int fd)
      : slot_folder_(std::move(slot_folder)), name_(std::move(name)), fd_(fd) {}
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const DownloadFolder& slot_folder() const { return *slot_folder_; }
  const std::string& name() const { return name_; }
  int fd() const { return fd_; }

 private:
  std::shared_ptr<const DownloadFolder> slot_folder_;
  std::string name_;
  int fd_;
};

// A taken add-on download: its file, moved out of the slot's way into a folder of its own run,
// so a begin of the same name while the installer runs never touches it.
struct InstallRun {
  std::shared_ptr<const RunFolder> folder;
  std::string file_name;
  // The file by a path through the folders held open since begin: what the installer is given.
  std::filesystem::path held_file() const;
};

// Takes the download out of `slot` (empty from then on, whatever follows: the page may begin the
// next add-on while this one installs) and runs `move` on it while the lock is still held, so
// the file is out of the way of a begin of the same name before any begin can run. Answers what
// was taken, or "state poisoned" or "no download in progress" (`move` then does not run).
platform::Result<DownloadState> take_download(SibrelSlot& slot, const std::function<void(const DownloadState&)>& move);

// Empties `slot` and answers the finished installer in its run's folder, or "state poisoned",
// "no download in progress", or "incomplete download" (the file is then removed). Short: it
// holds the slot's lock only to take the file. Everything goes through the folder opened at
// begin, never by its path.
platform::Result<InstallRun> take_sibrel_download(SibrelSlot& slot);

// Blocking: runs the installer (see sibrel_launch), waits for it, removes the run's folder and
// answers {"exit": code}; or the OS error text when it cannot start (the file then stays). A
// file handed to the desktop's opener is kept, its folder held, for as long as the shell runs,
// as the opener reads it after the run has ended. `kind` is accepted and not used: the file
// name decides.
platform::CommandResult run_installer(const InstallRun& run, std::string_view kind, SibrelSlot& slot);

// Both of the above in one blocking call.
platform::CommandResult vemra_sibrel_install(SibrelSlot& slot, std::string_view kind);

// Removes the run folders below `temp_root`'s add-on folder that no running shell holds: the
// kept files of shells that have ended, and what a shell that died left. Run at start-up.
void remove_earlier_sibrel_runs(const std::filesystem::path& temp_root);

}  // namespace vemra::downloads
