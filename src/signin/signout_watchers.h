// The watchers that reset the main window when another program signs out everywhere: a
// thread that checks every 1.5 s, and a check each time the main window gains focus.
#pragma once

#include <chrono>
#include <string>

#include "platform/window.h"

namespace vemra::signin {

inline constexpr std::chrono::milliseconds kSignedOutCheckInterval{1500};

// A newer stamp than the last one acted on: clears the window's browsing data and loads the
// start address; true when the navigation was accepted. Otherwise true while the window's
// address can still be read. False tells the watcher thread to stop.
bool check_signed_out_elsewhere(platform::Window& window, const std::string& start_address);

// The watcher thread's body: a check every interval, the first one interval after the start,
// until a check gives false.
void watch_signed_out(platform::WindowHandle window, std::string start_address);

// The main window's event handler: a focus gain runs the check; everything else is ignored.
void on_main_window_event(const platform::WindowEvent& event, platform::Window& window,
                          const std::string& start_address);

// Registers the focus check on the main window and starts the watcher thread (detached).
// Fails only when the thread cannot be started.
platform::Status install_signout_watchers(const platform::WindowHandle& window, const std::string& start_address);

}  // namespace vemra::signin
