// Serves the embedded assets under the shell's own URI scheme.
#pragma once

#include <webkit2/webkit2.h>

#include "context/asset_table.h"

namespace vemra::platform::gtk {

// `assets` must outlive the web context.
void register_local_scheme(WebKitWebContext* context, const context::AssetTable* assets);

}  // namespace vemra::platform::gtk
