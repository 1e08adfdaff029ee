#include "src/shell/router.h"

#include <exception>

#include "platform/runtime.h"
#include "src/shell/command_args.h"
#include "src/downloads/download_commands.h"
#include "src/programs/program_commands.h"
#include "src/shell/gate_commands.h"
#include "src/shell/window_commands.h"
#include "src/signin/signin_commands.h"
#include "src/speech/speech_commands.h"

namespace vemra::shell {
namespace {

// A handler taking the calling window and no page arguments.
template <platform::Result<nlohmann::json> (*Handler)(platform::Window&)>
platform::CommandResult with_window(platform::InvokeCall& call) {
  VEMRA_ARG(window, calling_window(call));
  return Handler(*window);
}

platform::CommandResult run_window_ctl(platform::InvokeCall& call) {
  VEMRA_ARG(window, calling_window(call));
  VEMRA_ARG(op, text_arg(call, "op"));
  VEMRA_ARG(width, optional_number_arg(call, "width"));
  VEMRA_ARG(height, optional_number_arg(call, "height"));
  return vemra_window_ctl(*window, op, width, height);
}

platform::CommandResult run_open_window(platform::InvokeCall& call) {
  VEMRA_ARG(url, text_arg(call, "url"));
  VEMRA_ARG(width, optional_number_arg(call, "width"));
  VEMRA_ARG(height, optional_number_arg(call, "height"));
  VEMRA_ARG(label, optional_text_arg(call, "label"));
  VEMRA_ARG(title, optional_text_arg(call, "title"));
  return vemra_open_window(*call.app, url, width, height, label, title);
}

platform::CommandResult run_open_app_window(platform::InvokeCall& call) {
  VEMRA_ARG(url, text_arg(call, "url"));
  return vemra_open_app_window(url);
}

// A sign-in arm, handed the own-page test of the shell core.
template <platform::CommandResult (*Arm)(platform::InvokeCall&, OwnPageTest)>
platform::CommandResult with_own_page(platform::InvokeCall& call) {
  return Arm(call, is_own_page);
}

constexpr CommandRow kCommands[] = {
    {"vemra_gate_open", Runs::AtOnce, with_window<vemra_gate_open>},
    {"vemra_gate_show", Runs::AtOnce, with_window<vemra_gate_show>},
    {"vemra_app_ready", Runs::AtOnce, with_window<vemra_app_ready>},
    {"vemra_window_ctl", Runs::Task, run_window_ctl},
    {"vemra_open_window", Runs::Task, run_open_window},
    {"vemra_open_app_window", Runs::AtOnce, run_open_app_window},
    {"vemra_signin_state", Runs::AtOnce, with_own_page<run_signin_state>},
    {"vemra_signin_share", Runs::Task, with_own_page<run_signin_share>},
    {"vemra_signin_mint", Runs::Task, with_own_page<run_signin_mint>},
    {"vemra_signin_forget", Runs::Task, run_signin_forget},
    {"vemra_signin_forget_here", Runs::Task, with_own_page<run_signin_forget_here>},
    {"vemra_update_begin", Runs::AtOnce, run_update_begin},
    {"vemra_update_chunk", Runs::AtOnce, run_update_chunk},
    {"vemra_update_install", Runs::AtOnce, run_update_install},
    {"vemra_sibrel_begin", Runs::AtOnce, run_sibrel_begin},
    {"vemra_sibrel_chunk", Runs::AtOnce, run_sibrel_chunk},
    {"vemra_sibrel_cancel", Runs::AtOnce, run_sibrel_cancel},
    {"vemra_sibrel_install", Runs::BlockingTask, run_sibrel_install},
    {"vemra_sibrel_installed", Runs::BlockingTask, run_sibrel_installed},
    {"vemra_sibrel_launch", Runs::AtOnce, run_sibrel_launch},
    {"vemra_rd_info", Runs::BlockingTask, run_rd_info},
    {"vemra_rd_start", Runs::BlockingTask, run_rd_start},
    {"vemra_rd_set_password", Runs::BlockingTask, run_rd_set_password},
    {"vemra_rd_new_password", Runs::BlockingTask, run_rd_new_password},
    {"tts_speak", Runs::AtOnce, run_tts_speak},
    {"tts_stop", Runs::AtOnce, run_tts_stop},
    {"tts_available", Runs::AtOnce, run_tts_available},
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
