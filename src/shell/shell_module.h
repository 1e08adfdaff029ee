// The shell module (vemra-sundrel-shell.so): everything that needs GTK, the web engine or the
// network. The program loads it only to open its window or to sign out, so the sign-in state is
// answered without those libraries (loading them is most of a start's time). These are its two
// entries, as the program finds them.
#pragma once

#include "context/app_context.h"

namespace vemra::shell {

inline constexpr const char* kRunFailed = "error while running vemra desktop shell";

// Takes over the context, then runs start-up from the web engine's switches on; never returns.
using WindowedShellMain = void (*)(context::AppContext* app_context, int argc, char** argv);
inline constexpr const char* kWindowedShellEntry = "vemra_windowed_shell_main";
// The sign-out mode: its exit code.
using SignoutModeMain = int (*)();
inline constexpr const char* kSignoutModeEntry = "vemra_signout_mode_main";

}  // namespace vemra::shell
