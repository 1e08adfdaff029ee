#include "src/downloads/download_commands.h"

#include "platform/os.h"
#include "platform/runtime.h"
#include "src/shell/command_args.h"
#include "src/downloads/download_slots.h"
#include "src/downloads/sibrel_install.h"
#include "src/downloads/update_install.h"

namespace vemra::shell {
namespace {

template <class Slot>
Result<std::shared_ptr<Slot>> slot_arg(const platform::InvokeCall& call) {
  auto slot = call.app ? call.app->state<Slot>() : nullptr;
  if (!slot) return CommandError{"state not managed for field `slot` on command " + call.command};
  return slot;
}

template <class Slot, CommandResult (*Begin)(Slot&, const std::filesystem::path&, std::string_view,
                                             std::optional<std::uint64_t>)>
CommandResult run_begin(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<Slot>(call));
  VEMRA_ARG(filename, text_arg(call, "filename"));
  VEMRA_ARG(total, optional_count_arg(call, "total"));
  return Begin(*slot, platform::temp_dir(), filename, total);
}

}  // namespace

void register_download_slots(platform::App& app) {
  app.manage<UpdateSlot>();
  app.manage<SibrelSlot>();
}

CommandResult run_update_begin(platform::InvokeCall& call) { return run_begin<UpdateSlot, vemra_update_begin>(call); }
CommandResult run_sibrel_begin(platform::InvokeCall& call) { return run_begin<SibrelSlot, vemra_sibrel_begin>(call); }

CommandResult run_update_chunk(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<UpdateSlot>(call));
  VEMRA_ARG(data, text_arg(call, "data"));
  platform::App* app = call.app;
  return vemra_update_chunk(*slot, data, [app](std::string_view event, const nlohmann::ordered_json& payload) {
    return app->emit(event, payload);
  });
}

CommandResult run_sibrel_chunk(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<SibrelSlot>(call));
  VEMRA_ARG(data, text_arg(call, "data"));
  return vemra_sibrel_chunk(*slot, data);
}

CommandResult run_sibrel_cancel(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<SibrelSlot>(call));
  return vemra_sibrel_cancel(*slot);
}

CommandResult run_update_install(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<UpdateSlot>(call));
  platform::App* app = call.app;
  // The application is never torn down before the process ends, so the exit thread may keep it.
  return vemra_update_install(*slot, UpdateExit{.request_exit = [app](int code) { return app->exit(code); },
                                                .before_exit = [] {}});
}

CommandResult run_sibrel_install(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<SibrelSlot>(call));
  VEMRA_ARG(kind, optional_text_arg(call, "kind"));
  // The installer is waited for on the blocking pool, never on a worker or the event loop.
  auto answered = platform::Runtime::instance().block_on<CommandResult>(
      [slot, kind] { return vemra_sibrel_install(*slot, kind.value_or("")); });
  if (!answered) return CommandError{platform::kLostTask};
  return *answered;
}

}  // namespace vemra::shell
