// Child processes started from an argv vector, never through a shell. Every function may be
// called from several threads at once.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace vemra::platform {

enum class Input {
  inherit,      // the shell's own standard input
  null_device,  // reads end at once
  closed,       // no descriptor 0 at all
};

enum class Output {
  inherit,      // the shell's own stream
  null_device,  // discarded
  capture,      // collected in full until the child ends (run_process only)
};

struct ProcessOptions {
  Input stdin_mode = Input::inherit;
  Output stdout_mode = Output::inherit;
  Output stderr_mode = Output::inherit;
  // The shell's own work: the Windows build starts it without a console window
  // (CREATE_NO_WINDOW); nothing to do on Linux, the flag is kept so callers say what they ask
  // for on every platform.
  bool no_console = false;
};

struct ProcessOutput {
  int exit_code = 0;
  std::string stdout_text;  // empty unless captured
  std::string stderr_text;  // empty unless captured
};

// Exit codes: the child's own code (0-255); a child ended by a signal answers 128 + the signal
// number, as a POSIX shell reports it (SIGKILL gives 137).
//
// argv[0] is the program: a name without '/' is looked up on PATH, like posix_spawnp. A start
// failure (missing program, not executable, empty argv) answers the OS error text of
// os_error_text(), e.g. "No such file or directory (os error 2)".
//
// An argument holding a NUL is refused before anything is started or examined, with the OS
// error text of EINVAL ("Invalid argument (os error 22)"): the OS would cut it there.
//
// On Windows (process_win32.cpp) the arguments are quoted by the rules the C runtime reads
// them back with, on a cmd.exe line so that cmd reads none of them (windows_command_line.h);
// the program is found as CreateProcessW finds a command line's first word, the exit code is
// the process's own 32-bit code, and the error texts are FormatMessageW's; a NUL is refused
// there with the text of ERROR_INVALID_PARAMETER.
//
// On Linux, an argv of cmd.exe's `start`, "cmd" "/C" "start" <title> ["/wait"] <program> <args...>, is
// carried out by the layer in windows_start.h instead (this system has no cmd.exe); any other
// argv named "cmd" runs as the program "cmd". So is "explorer.exe" <path>, never waited for.

// "Invalid argument (os error 22)" when an argument holds a NUL, else ok.
Status refuse_nul(const std::vector<std::string>& argv);

// Starts the program, waits for it, and answers its exit code and captured output.
Result<ProcessOutput> run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

// Starts the program and waits for its exit code. Capture modes act as null_device.
Result<int> run_and_wait(const std::vector<std::string>& argv, const ProcessOptions& options);

// Starts the program and returns without waiting; the child is reaped when it ends, so no
// zombie is left behind. Capture modes act as null_device.
Status start_detached(const std::vector<std::string>& argv, const ProcessOptions& options);

}  // namespace vemra::platform
