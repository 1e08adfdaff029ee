// Installing a downloaded add-on: the installer runs silently and the shell waits for it.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/result.h"
#include "src/downloads/download_slots.h"

namespace vemra::downloads {

// A taken add-on download: its file, moved out of the slot's way into a folder of its own run,
// so a begin of the same name while the installer runs never touches it.
struct InstallRun {
  std::filesystem::path file;
  std::filesystem::path folder;  // the run's own folder, holding only `file`
};

// Empties `slot` and answers the finished installer in its run's folder, or "state poisoned",
// "no download in progress", or "incomplete download" (the file is then removed). Short: it
// holds the slot's lock only to take the file.
platform::Result<InstallRun> take_sibrel_download(SibrelSlot& slot);

// Blocking: runs the installer (see sibrel_launch), waits for it, removes the run's folder and
// answers {"exit": code}; or the OS error text when it cannot start (the file then stays). A
// file handed to the desktop's opener is kept until `slot` is next begun, as the opener reads
// it after the run has ended. `kind` is accepted and not used: the file name decides.
platform::CommandResult run_installer(const InstallRun& run, std::string_view kind, SibrelSlot& slot);

// Both of the above in one blocking call.
platform::CommandResult vemra_sibrel_install(SibrelSlot& slot, std::string_view kind);

}  // namespace vemra::downloads
