// The router's arms of the download, self-update and add-on install commands.
#pragma once

#include "platform/app.h"
#include "platform/invoke.h"

namespace vemra::downloads {

// Registers the two download slots, the self-update slot first, each only once.
void register_download_slots(platform::App& app);

platform::CommandResult run_update_begin(platform::InvokeCall& call);
platform::CommandResult run_update_chunk(platform::InvokeCall& call);
platform::CommandResult run_update_install(platform::InvokeCall& call);
platform::CommandResult run_sibrel_begin(platform::InvokeCall& call);
platform::CommandResult run_sibrel_chunk(platform::InvokeCall& call);
platform::CommandResult run_sibrel_cancel(platform::InvokeCall& call);
platform::CommandResult run_sibrel_install(platform::InvokeCall& call);

}  // namespace vemra::downloads
