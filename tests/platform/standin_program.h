// A stand-in program that records how it was started, and the reader of its record.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/test_folder.h"

namespace vemra::testing {

// Appends its own name, its arguments and what its descriptors 0-2 are to $STANDIN_RECORD in
// one write, then exits with $STANDIN_EXIT (default 0). With $STANDIN_HOLD set it first waits
// until that file exists (about 10 s at most, so a caller that wrongly waits still returns) and
// then creates "$STANDIN_HOLD.ended".
inline const std::string kRecordingProgram = R"sh(#!/bin/sh
out="program=${0##*/}"
for a in "$@"; do out="$out
arg=$a"; done
for fd in 0 1 2; do out="$out
fd$fd=$(readlink /proc/$$/fd/$fd)"; done
printf '%s\nend\n' "$out" >> "$STANDIN_RECORD"
if [ -n "$STANDIN_HOLD" ]; then
  n=0
  while [ ! -e "$STANDIN_HOLD" ] && [ "$n" -lt 1000 ]; do sleep 0.01; n=$((n + 1)); done
  : > "$STANDIN_HOLD.ended"
fi
exit "${STANDIN_EXIT:-0}"
)sh";

struct Invocation {
  std::string program;
  std::vector<std::string> args;
  std::string fd0, fd1, fd2;
};

inline std::vector<Invocation> read_invocations(const std::filesystem::path& record) {
  std::vector<Invocation> runs;
  Invocation run;
  for (const std::string& line : read_lines(record)) {
    if (line == "end") {
      runs.push_back(run);
      run = {};
    } else if (line.starts_with("program=")) {
      run.program = line.substr(8);
    } else if (line.starts_with("arg=")) {
      run.args.push_back(line.substr(4));
    } else if (line.starts_with("fd0=")) {
      run.fd0 = line.substr(4);
    } else if (line.starts_with("fd1=")) {
      run.fd1 = line.substr(4);
    } else if (line.starts_with("fd2=")) {
      run.fd2 = line.substr(4);
    }
  }
  return runs;
}

inline std::string own_descriptor(int fd) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

// Keeps stand-ins running until released: while held, a run that was not waited for is still
// going, which shows that its caller did not wait.
class Hold {
 public:
  Hold() { ::setenv("STANDIN_HOLD", (folder_ / "hold").c_str(), 1); }
  ~Hold() {
    release();
    ::unsetenv("STANDIN_HOLD");
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  // True once a held stand-in has left.
  bool ended() const { return std::filesystem::exists(folder_ / "hold.ended"); }
  void release() const { write_file(folder_ / "hold", ""); }

 private:
  TestFolder folder_;
};

}  // namespace vemra::testing
