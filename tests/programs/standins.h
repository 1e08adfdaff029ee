// Stand-ins for the programs the program commands start, on a private PATH: each records how
// it was started (see kRecordingProgram); "powershell" first prints $STANDIN_PRINT.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/standin_program.h"
#include "tests/platform/test_folder.h"
#include "tests/support/scoped_env.h"

namespace vemra::testing {

using test_support::ScopedEnv;

// A recording program that first notes whether it was given a standard input at all (in
// "$STANDIN_RECORD.stdin", before the shell opens anything that could take descriptor 0) and
// prints the file $STANDIN_PRINT names, when it is set.
inline std::string printing_program() {
  return "#!/bin/sh\nif [ -e /proc/$$/fd/0 ]; then stdin=open; else stdin=closed; fi\n"
         "echo $stdin > \"$STANDIN_RECORD.stdin\"\n"
         "[ -n \"$STANDIN_PRINT\" ] && cat \"$STANDIN_PRINT\"\n" +
         kRecordingProgram.substr(kRecordingProgram.find('\n') + 1);
}

class ProgramStandIns {
 public:
  ProgramStandIns() : path_(bin_.path()), record_env_("STANDIN_RECORD", (files_ / "record").string()) {
    for (const char* name : {"xdg-open", "pkexec", "powershell"}) write_program(bin_ / name, printing_program());
    ::unsetenv("STANDIN_EXIT");
    ::unsetenv("STANDIN_PRINT");
  }
  ~ProgramStandIns() {
    ::unsetenv("STANDIN_EXIT");
    ::unsetenv("STANDIN_PRINT");
  }
  std::vector<Invocation> runs() const { return read_invocations(files_ / "record"); }
  bool wait_for_runs(std::size_t count) const {
    return eventually([&] { return runs().size() >= count; });
  }
  // Makes the stand-ins print `text` on their standard output.
  void print(const std::string& text) {
    write_file(files_ / "print", text);
    ::setenv("STANDIN_PRINT", (files_ / "print").c_str(), 1);
  }
  const std::filesystem::path& bin() const { return bin_.path(); }
  // "closed" or "open": the standard input of the last stand-in that ran.
  std::string last_stdin() const { return read_lines(files_ / "record.stdin").at(0); }

 private:
  TestFolder bin_;
  TestFolder files_;
  PathFirst path_;
  ScopedEnv record_env_;
};

}  // namespace vemra::testing
