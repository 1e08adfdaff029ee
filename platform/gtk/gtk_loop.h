// Carries work from any thread to the GTK event loop.
#pragma once

#include <condition_variable>
#include <functional>
#include <optional>
#include <mutex>
#include <thread>

#include "platform/result.h"

namespace vemra::platform::gtk {

class EventLoop {
 public:
  static EventLoop& instance();

  void start();            // on the loop thread, before the loop runs
  void stop_and_drain();   // after the loop ended: queued work still runs, new work is refused
  bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread_; }

  // Queues `work` on the loop; false when the loop is gone.
  bool post(std::function<void()> work);

  // Runs `work` on the loop and waits for it (at once when already on the loop thread).
  template <class T>
  Result<T> run(std::function<Result<T>()> work) {
    if (on_loop_thread()) return work();
    std::optional<Result<T>> answer;
    std::mutex m;
    std::condition_variable cv;
    bool queued = post([&] {
      auto r = work();
      std::lock_guard lock(m);
      answer.emplace(std::move(r));
      cv.notify_one();
    });
    if (!queued) return Failure{"the event loop is not running"};
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return answer.has_value(); });
    return std::move(*answer);
  }

 private:
  std::mutex mutex_;
  bool running_ = false;
  std::thread::id loop_thread_;
};

}  // namespace vemra::platform::gtk
