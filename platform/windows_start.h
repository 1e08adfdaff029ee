// cmd.exe's `start` and explorer.exe, carried out here: callers keep the Windows command lines
// "cmd" "/C" "start" <title> ["/wait"] <program> <args...> and "explorer.exe" <path>, and this
// system has neither program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/result.h"

namespace vemra::platform {

struct StartRequest {
  std::string title;                 // a console window's title; there is none here
  bool wait = false;                 // "/wait", in any letter case
  std::vector<std::string> command;  // the program, then its arguments
};

// The request in ["cmd", "/C", "start", <title>, optional "/wait", <program>, <args...>];
// nothing for any other argv, which then runs as the program it names.
std::optional<StartRequest> read_windows_start(const std::vector<std::string>& argv);

// The argv that carries out `command` on this system:
// - a name without '/' is run as it is (looked up on PATH);
// - a native executable (a name ending ".appimage" in any case, or a file with an execute bit
//   and an ELF or "#!" header) is run with the arguments;
// - any other file is opened with its desktop association, "xdg-open" <file>.
// A program file that cannot be examined answers that OS error text.
Result<std::vector<std::string>> start_target(const std::vector<std::string>& command);

// explorer.exe <path>, carried out here as `start` would open that path, never waited for. A
// path that does not begin with '/' is taken in the current folder ("./" + path), not looked
// up on PATH, and so never reads as an option of the program that opens it ("-x/y").
std::optional<StartRequest> read_explorer_start(const std::vector<std::string>& argv);

// `path` as an argument that cannot read as an option: "./" + path unless it begins with '/'
// or is already so.
std::string path_argument(const std::string& path);

// True when carrying out `argv` (a `start` or an explorer.exe command) hands a file to the
// desktop's opener, which returns before the file has been read.
bool hands_to_desktop_opener(const std::vector<std::string>& argv);

// Starts the target with `options` (capture modes act as null_device: `start` gives the program
// a console of its own). With "/wait" answers the program's exit code; without it the program is
// left running and the answer is 0, cmd's own exit code. A start failure answers its OS error text.
Result<int> carry_out_start(const StartRequest& request, const ProcessOptions& options);

}  // namespace vemra::platform
