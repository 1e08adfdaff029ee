// Installing a downloaded add-on: the installer runs silently and the shell waits for it.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/result.h"
#include "src/downloads/download_slots.h"

namespace vemra {

// Empties `slot` and answers the finished installer file, or "state poisoned",
// "no download in progress", or "incomplete download" (the file is then removed). Short: it
// holds the slot's lock only to take the path.
Result<std::filesystem::path> take_sibrel_download(SibrelSlot& slot);

// Blocking: runs the installer through "cmd ... /wait", waits for it, removes the file, and
// answers {"exit": code}; or the OS error text when it cannot start (the file then stays).
// `kind` is accepted and not used: the file name decides.
CommandResult run_installer(const std::filesystem::path& file, std::string_view kind);

// Both of the above in one blocking call.
CommandResult vemra_sibrel_install(SibrelSlot& slot, std::string_view kind);

}  // namespace vemra
