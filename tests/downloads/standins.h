// Stand-in openers and msiexec on a private PATH that record how they were started.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/downloads/base64_reference.h"
#include "tests/platform/standin_program.h"
#include "tests/platform/test_folder.h"
#include "src/downloads/download_slots.h"

namespace vemra::testing {

inline std::string encode_base64(const std::string& bytes) { return reference_base64(bytes); }

// A private PATH holding the stand-in "xdg-open", "msiexec" and "pkexec", and the record they
// write to.
// There is no "cmd": the process module carries out cmd's `start` itself.
class StandIns {
 public:
  StandIns() : path_(bin_.path()) {
    for (const char* name : {"xdg-open", "msiexec", "pkexec"}) write_program(bin_ / name, kRecordingProgram);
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
