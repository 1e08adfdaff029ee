// Test helpers for the sign-in library: temp folders, environment overrides,
// the lock helper program, and (test_server.h, per platform) the local servers.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scoped_env.h"


namespace signin_test {

// A fresh folder under the temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

using vemra::test_support::ScopedEnv;

// The lock helper program, started with its arguments; its standard output is
// a pipe the test reads.
class Helper {
 public:
  explicit Helper(const std::vector<std::string>& args);
  ~Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  // The next line the helper writes, without its line end; empty at its end.
  std::string read_line();
  // Its exit code, or 128 + signal.
  int wait();
  void kill_hard();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  bool waited_ = false;
  int status_ = 0;
};

// Sets a file's modification time this far into the past (negative: future).
void age_file(const std::filesystem::path& path, std::chrono::milliseconds age);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace signin_test

#include "test_server.h"
