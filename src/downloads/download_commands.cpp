#include "src/downloads/download_commands.h"

#include <mutex>

#include "platform/os.h"
#include "src/commands/command_args.h"
#include "src/downloads/download_slots.h"
#include "src/downloads/sibrel_install.h"
#include "src/downloads/update_install.h"

namespace vemra::downloads {
namespace {

template <class Slot>
platform::Result<std::shared_ptr<Slot>> slot_arg(const platform::InvokeCall& call) {
  auto slot = call.app ? call.app->state<Slot>() : nullptr;
  if (!slot) return platform::CommandError{"state not managed for field `slot` on command " + call.command};
  return slot;
}

template <class Slot, platform::CommandResult (*Begin)(Slot&, const std::filesystem::path&, std::string_view,
                                             std::optional<std::uint64_t>)>
platform::CommandResult run_begin(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<Slot>(call));
  VEMRA_ARG(filename, commands::text_arg(call, "filename"));
  VEMRA_ARG(total, commands::optional_count_arg(call, "total"));
  return Begin(*slot, platform::temp_dir(), filename, total);
}

// How the exit thread after a self-update reaches the application. It may wake after the
// event loop has ended and the application is gone; by then the shell is ending anyway.
class AppExitLink {
 public:
  explicit AppExitLink(platform::App& app) : app_(&app) {}
  // True when the request was delivered, or when there is no application left to ask.
  bool request_exit(int code) {
    std::lock_guard lock(mutex_);
    return app_ == nullptr || app_->exit(code);
  }
  void cut() {
    std::lock_guard lock(mutex_);
    app_ = nullptr;
  }

 private:
  std::mutex mutex_;
  platform::App* app_;
};

// Lives in the application's shared state, so it goes with the application and cuts the link
// on its way.
struct AppExitLinkHolder {
  explicit AppExitLinkHolder(platform::App& app) : link(std::make_shared<AppExitLink>(app)) {}
  ~AppExitLinkHolder() { link->cut(); }
  AppExitLinkHolder(const AppExitLinkHolder&) = delete;
  AppExitLinkHolder& operator=(const AppExitLinkHolder&) = delete;
  std::shared_ptr<AppExitLink> link;
};

}  // namespace

void register_download_slots(platform::App& app) {
  // Add-on files kept for the openers of shells that have ended are no longer read.
  remove_earlier_sibrel_runs(platform::temp_dir());
  app.manage<UpdateSlot>();
  app.manage<SibrelSlot>();
  app.manage<AppExitLinkHolder>(app);
}

platform::CommandResult run_update_begin(platform::InvokeCall& call) { return run_begin<UpdateSlot, vemra_update_begin>(call); }
platform::CommandResult run_sibrel_begin(platform::InvokeCall& call) { return run_begin<SibrelSlot, vemra_sibrel_begin>(call); }

platform::CommandResult run_update_chunk(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<UpdateSlot>(call));
  VEMRA_ARG(data, commands::text_arg(call, "data"));
  platform::App* app = call.app;
  return vemra_update_chunk(*slot, data, [app](std::string_view event, const nlohmann::ordered_json& payload) {
    return app->emit(event, payload);
  });
}

platform::CommandResult run_sibrel_chunk(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<SibrelSlot>(call));
  VEMRA_ARG(data, commands::text_arg(call, "data"));
  return vemra_sibrel_chunk(*slot, data);
}

platform::CommandResult run_sibrel_cancel(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<SibrelSlot>(call));
  return vemra_sibrel_cancel(*slot);
}

platform::CommandResult run_update_install(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<UpdateSlot>(call));
  auto holder = call.app->state<AppExitLinkHolder>();
  if (!holder) return platform::CommandError{"state not managed for field `app` on command " + call.command};
  // The thread keeps the link only, never the application itself.
  std::shared_ptr<AppExitLink> link = holder->link;
  holder.reset();
  return vemra_update_install(
      *slot, UpdateExit{.request_exit = [link](int code) { return link->request_exit(code); }, .before_exit = [] {}});
}

platform::CommandResult run_sibrel_install(platform::InvokeCall& call) {
  VEMRA_ARG(slot, slot_arg<SibrelSlot>(call));
  VEMRA_ARG(kind, commands::optional_text_arg(call, "kind"));
  // The router runs this on the blocking pool: the wait holds no worker and not the event loop.
  return vemra_sibrel_install(*slot, kind.value_or(""));
}

}  // namespace vemra::downloads
