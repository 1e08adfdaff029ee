// The GTK 3 + WebKitGTK backend of the application shell.
#pragma once

#include <string>

#include "context/app_context.h"
#include "platform/app.h"
#include "platform/invoke.h"

namespace vemra::platform::gtk {

// The scheme of pages the shell serves from its embedded assets.
inline constexpr const char* kLocalScheme = "vemrashell";
inline constexpr const char* kLocalOrigin = "vemrashell://localhost";

struct GtkAppOptions {
  context::AppContext context;
  std::string invoke_key;
  InvokeHandler invoke_handler;
  SetupHook setup;
};

// Builds the application and runs its event loop on the calling (first) thread. Answers the
// exit code the loop ended with, or the error that kept it from starting. A failing setup
// hook is a fatal error.
Result<int> run_gtk_app(GtkAppOptions options);

}  // namespace vemra::platform::gtk
