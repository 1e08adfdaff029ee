#include "src/signin/signout_watchers.h"

#include <memory>
#include <system_error>
#include <thread>

#include "address/address_reader.h"
#include "shared-signin/state_folder.h"
#include "src/signin/signed_out_mark.h"
#include "src/signin/signin_log.h"

namespace vemra::signin {

bool check_signed_out_elsewhere(platform::Window& window, const std::string& start_address) {
  const std::int64_t stamp = shared_signin::read_signed_out_at(shared_signin::signin_dir());
  // Two separate atomic steps: a thread and a focus check may both act on one stamp, which
  // only resets the window twice.
  if (stamp > last_seen_signed_out_at().load()) {
    last_seen_signed_out_at().exchange(stamp);
    signin_log("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    // The navigation below tells whether the window is still there.
    (void)window.clear_browsing_data();
    // The address as start-up kept it; the parse only vouches that it is one.
    return address::parse_url(start_address) && window.navigate(start_address).ok();
  }
  return window.current_url().ok();
}

void watch_signed_out(platform::WindowHandle window, std::string start_address) {
  do {
    std::this_thread::sleep_for(kSignedOutCheckInterval);
  } while (check_signed_out_elsewhere(*window, start_address));
}

void on_main_window_event(const platform::WindowEvent& event, platform::Window& window,
                          const std::string& start_address) {
  // Only the watcher thread stops on a false answer; the focus check has nothing to stop.
  if (event.kind == platform::WindowEventKind::FocusGained) (void)check_signed_out_elsewhere(window, start_address);
}

platform::Status install_signout_watchers(const platform::WindowHandle& window, const std::string& start_address) {
  // The handler lives in the window itself, so it holds the window weakly.
  window->on_event([weak = std::weak_ptr<platform::Window>(window), start_address](const platform::WindowEvent& event) {
    if (auto held = weak.lock()) on_main_window_event(event, *held, start_address);
  });
  try {
    std::thread(watch_signed_out, window, start_address).detach();
  } catch (const std::system_error& e) {
    return platform::CommandError{std::string("cannot start the sign-out watcher: ") + e.what()};
  }
  return platform::ok_status();
}

}  // namespace vemra::signin
