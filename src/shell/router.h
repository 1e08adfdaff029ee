// The one invoke handler: the table of the commands this program answers.
#pragma once

#include <span>
#include <string_view>

#include "platform/invoke.h"

namespace vemra::shell {

// A blocking task waits on a process from start to end: it runs on the run time's blocking
// pool, so a worker is never held while it waits and many of them never stall other tasks.
enum class Runs { AtOnce, Task, BlockingTask };

struct CommandRow {
  std::string_view name;
  Runs runs;
  // Reads the call's arguments in the table's order, runs the handler and gives its answer.
  platform::CommandResult (*run)(platform::InvokeCall& call);
};

std::span<const CommandRow> command_table();

// True when `call.command` is one of the table's commands; the call is then answered by it,
// now or when its task ends. False leaves the call untouched.
bool dispatch_command(platform::InvokeCall& call);

}  // namespace vemra::shell
