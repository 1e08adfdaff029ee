// Runs a program the way the build would: argv without a shell, output collected.
#pragma once

#include <string>
#include <vector>

namespace vemra::test {

struct ProgramRun {
  int exit_code = -1;  // -1 when it could not start or did not exit normally
  std::string output;  // standard output and standard error, interleaved
};

ProgramRun run_program(const std::vector<std::string>& argv);

// Whether the tool found when the build was configured (empty: none) can still be run.
bool tool_present(const std::string& path);

}  // namespace vemra::test
