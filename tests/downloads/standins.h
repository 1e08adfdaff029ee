// Stand-in installers and openers on a private PATH that record how they were started.
#pragma once

#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process/test_folder.h"
#include "src/download_slots.h"

namespace vemra::testing {

// Records its own name, its arguments and what its descriptors 0-2 are, in one append.
inline const std::string kRecordingProgram = R"sh(#!/bin/sh
out="program=${0##*/}"
for a in "$@"; do out="$out
arg=$a"; done
for fd in 0 1 2; do out="$out
fd$fd=$(readlink /proc/$$/fd/$fd)"; done
printf '%s\nend\n' "$out" >> "$STANDIN_RECORD"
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

inline std::string encode_base64(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// A private PATH holding the stand-in "cmd" and "xdg-open", and the record they write to.
class StandIns {
 public:
  StandIns() : path_(bin_.path()) {
    for (const char* name : {"cmd", "xdg-open"}) write_program(bin_ / name, kRecordingProgram);
    ::setenv("STANDIN_RECORD", record().c_str(), 1);
    ::unsetenv("STANDIN_EXIT");
  }
  ~StandIns() {
    ::unsetenv("STANDIN_RECORD");
    ::unsetenv("STANDIN_EXIT");
  }
  std::filesystem::path record() const { return files_ / "record"; }
  std::vector<Invocation> runs() const { return read_invocations(record()); }
  bool wait_for_runs(std::size_t count) const {
    return eventually([&] { return runs().size() >= count; });
  }

 private:
  TestFolder bin_;
  TestFolder files_;
  PathFirst path_;
};

}  // namespace vemra::testing
