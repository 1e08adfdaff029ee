// Starting a downloaded self-update and ending the shell after it.
#pragma once

#include <chrono>
#include <functional>

#include "platform/result.h"
#include "src/downloads/download_slots.h"

namespace vemra::downloads {

struct UpdateExit {
  // Asks the application to exit with `code` (App::exit); false when it cannot be delivered.
  std::function<bool(int code)> request_exit;
  // The application's before-exit clean-up, run when the request cannot be delivered.
  std::function<void()> before_exit;
};

inline constexpr std::chrono::milliseconds kUpdateExitDelay{900};

// Checks the finished download of `slot` (the slot itself is left as it is), starts its
// installer without waiting, and starts a thread running exit_after_update. Answers the
// installer's path, or "state poisoned", "no download in progress", "incomplete download",
// "size mismatch", "Failed to start installer: <OS error text>".
platform::CommandResult vemra_update_install(UpdateSlot& slot, const UpdateExit& exit);

// Sleeps kUpdateExitDelay, then asks for exit code 0; when that cannot be delivered, runs the
// clean-up and ends the process at once with code 0.
void exit_after_update(const UpdateExit& exit);

}  // namespace vemra::downloads
