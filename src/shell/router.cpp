#include "src/shell/router.h"

#include <exception>

#include "platform/runtime.h"
#include "src/downloads/download_commands.h"
#include "src/programs/program_commands.h"
#include "src/shell/gate_commands.h"
#include "src/shell/window_commands.h"
#include "src/signin/signin_commands.h"
#include "src/speech/speech_commands.h"

namespace vemra::shell {
namespace {

constexpr CommandRow kCommands[] = {
    {"vemra_gate_open", Runs::AtOnce, run_gate_open},
    {"vemra_gate_show", Runs::AtOnce, run_gate_show},
    {"vemra_app_ready", Runs::AtOnce, run_app_ready},
    {"vemra_window_ctl", Runs::Task, run_window_ctl},
    {"vemra_open_window", Runs::Task, run_open_window},
    {"vemra_open_app_window", Runs::AtOnce, run_open_app_window},
    {"vemra_signin_state", Runs::AtOnce, signin::run_signin_state},
    {"vemra_signin_share", Runs::Task, signin::run_signin_share},
    {"vemra_signin_mint", Runs::Task, signin::run_signin_mint},
    {"vemra_signin_forget", Runs::Task, signin::run_signin_forget},
    {"vemra_signin_forget_here", Runs::Task, signin::run_signin_forget_here},
    {"vemra_update_begin", Runs::AtOnce, downloads::run_update_begin},
    {"vemra_update_chunk", Runs::AtOnce, downloads::run_update_chunk},
    {"vemra_update_install", Runs::AtOnce, downloads::run_update_install},
    {"vemra_sibrel_begin", Runs::AtOnce, downloads::run_sibrel_begin},
    {"vemra_sibrel_chunk", Runs::AtOnce, downloads::run_sibrel_chunk},
    {"vemra_sibrel_cancel", Runs::AtOnce, downloads::run_sibrel_cancel},
    {"vemra_sibrel_install", Runs::BlockingTask, downloads::run_sibrel_install},
    {"vemra_sibrel_installed", Runs::BlockingTask, programs::run_sibrel_installed},
    {"vemra_sibrel_launch", Runs::AtOnce, programs::run_sibrel_launch},
    {"vemra_rd_info", Runs::BlockingTask, programs::run_rd_info},
    {"vemra_rd_start", Runs::BlockingTask, programs::run_rd_start},
    {"vemra_rd_set_password", Runs::BlockingTask, programs::run_rd_set_password},
    {"vemra_rd_new_password", Runs::BlockingTask, programs::run_rd_new_password},
    {"tts_speak", Runs::AtOnce, speech::run_tts_speak},
    {"tts_stop", Runs::AtOnce, speech::run_tts_stop},
    {"tts_available", Runs::AtOnce, speech::run_tts_available},
};

// Exceptions never cross the router: a handler that throws answers with what it says.
platform::CommandResult run_guarded(const CommandRow& row, platform::InvokeCall& call) {
  try {
    return row.run(call);
  } catch (const std::exception& e) {
    return platform::CommandError{e.what()};
  } catch (...) {
    return platform::CommandError{platform::kLostTask};
  }
}

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

bool dispatch_command(platform::InvokeCall& call) {
  for (const CommandRow& row : kCommands) {
    if (row.name != call.command) continue;
    if (row.runs == Runs::AtOnce) {
      call.responder.settle(run_guarded(row, call));
    } else if (row.runs == Runs::Task) {
      platform::Runtime::instance().spawn([&row, moved = call]() mutable { moved.responder.settle(run_guarded(row, moved)); });
    } else {
      platform::Runtime::instance().spawn_blocking(
          [&row, moved = call]() mutable { moved.responder.settle(run_guarded(row, moved)); });
    }
    return true;
  }
  return false;
}

}  // namespace vemra::shell
