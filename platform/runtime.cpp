#include "platform/runtime.h"

#include <chrono>

namespace vemra::platform {

ThreadPool::ThreadPool(std::size_t max_threads) : max_threads_(max_threads) {}

ThreadPool::~ThreadPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  all_done_.wait(lock, [this] { return threads_ == 0; });
}

void ThreadPool::submit(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (idle_ > 0) {
    wake_.notify_one();
  } else if (threads_ < max_threads_) {
    ++threads_;
    std::thread([this] { work(); }).detach();
  }
}

void ThreadPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (jobs_.empty()) {
      if (stopping_) break;
      ++idle_;
      bool woke = wake_.wait_for(lock, std::chrono::seconds(30), [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (!woke) break;  // idle long enough: retire
      continue;
    }
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A failed job is a lost task; its caller sees no result.
    }
    lock.lock();
  }
  --threads_;
  all_done_.notify_all();
}

Runtime& Runtime::instance() {
  // Never destroyed: detached jobs may still run while the process exits.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

Runtime::Runtime() : workers_(64), blocking_(512) {}

void Runtime::spawn(std::function<void()> task) { workers_.submit(std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> job) { blocking_.submit(std::move(job)); }

}  // namespace vemra::platform
