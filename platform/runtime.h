// The async run time: worker threads for task commands and a pool for blocking work.
// Neither ever runs on the event-loop thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/result.h"

namespace vemra::platform {

// A pool whose threads grow on demand up to `max_threads` and retire when idle, so a job that
// waits on another job never starves the pool.
class ThreadPool {
 public:
  explicit ThreadPool(std::size_t max_threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void submit(std::function<void()> job);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable all_done_;
  std::deque<std::function<void()>> jobs_;
  std::size_t max_threads_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// The text a page gets when a task or blocking job ended without a result.
inline constexpr const char* kLostTask = "worker";

class Runtime {
 public:
  static Runtime& instance();

  // Starts a task; the caller does not wait for it. A task that throws is dropped.
  void spawn(std::function<void()> task);

  // Starts `job` on the blocking pool; the caller does not wait for it, so no worker is held
  // while it blocks. A job that throws is dropped.
  void spawn_blocking(std::function<void()> job);

  // Runs `job` on the blocking pool and waits for its result. A job that throws is a lost task.
  template <class T>
  std::optional<T> block_on(std::function<T()> job) {
    auto promise = std::make_shared<std::promise<std::optional<T>>>();
    auto future = promise->get_future();
    blocking_.submit([promise, job = std::move(job)] {
      try {
        promise->set_value(job());
      } catch (...) {
        promise->set_value(std::nullopt);
      }
    });
    return future.get();
  }

 private:
  Runtime();
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace vemra::platform
