// A second process for the device-lock tests.
//   lock_helper hold <folder> <milliseconds>   take the lock, say "held", keep it, release
//   lock_helper hold-forever <folder>          take the lock, say "held", wait to be killed
//   lock_helper count <folder> <file> <times>  take the lock, add one to the number in <file>, release
// Exit code 3: the lock was not obtained.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "shared-signin/device_lock.h"

using namespace vemra::shared_signin;

namespace {

std::optional<DeviceLock> take(const char* folder, std::chrono::nanoseconds wait) {
  auto lock = acquire_device_lock(folder, wait);
  if (!lock) return std::nullopt;
  return std::move(lock.value());
}

void add_one(const std::string& file) {
  long value = 0;
  std::ifstream(file) >> value;
  std::ofstream(file, std::ios::trunc) << value + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  if (mode == "hold" && argc == 4) {
    auto lock = take(argv[2], std::chrono::seconds(3));
    if (!lock) return 3;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[3])));
    release_device_lock(*lock);
    return 0;
  }
  if (mode == "hold-forever" && argc == 3) {
    auto lock = take(argv[2], std::chrono::seconds(3));
    if (!lock) return 3;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (mode == "count" && argc == 5) {
    const int times = std::atoi(argv[4]);
    for (int i = 0; i < times; ++i) {
      // A generous wait: 32 processes take turns, and none may give up.
      auto lock = take(argv[2], std::chrono::seconds(120));
      if (!lock) return 3;
      add_one(argv[3]);
      release_device_lock(*lock);
    }
    return 0;
  }
  return 2;
}
