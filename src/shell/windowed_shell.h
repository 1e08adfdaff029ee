// The shell module: everything that needs GTK, the web engine or the network. The program
// loads it only to open its window or to sign out, so the sign-in state is answered without
// those libraries (loading them is most of a start's time).
#pragma once

#include <filesystem>

#include "context/app_context.h"
#include "platform/result.h"

namespace vemra::shell {

inline constexpr const char* kRunFailed = "error while running vemra desktop shell";

// Takes over the context, then runs start-up from the web engine's switches on; never returns.
using WindowedShellMain = void (*)(context::AppContext* app_context, int argc, char** argv);
inline constexpr const char* kWindowedShellEntry = "vemra_windowed_shell_main";
// The sign-out mode: its exit code.
using SignoutModeMain = int (*)();
inline constexpr const char* kSignoutModeEntry = "vemra_signout_mode_main";

// The module beside the program (the build tree), or where it is installed relative to it.
std::filesystem::path shell_module_path(const std::filesystem::path& program);

// One entry of the module, or the loader's error text.
platform::Result<void*> load_shell_module_entry(const char* name);

template <class Entry>
platform::Result<Entry> load_shell_module_entry_as(const char* name) {
  auto entry = load_shell_module_entry(name);
  if (!entry) return entry.failure();
  return reinterpret_cast<Entry>(entry.value());
}

}  // namespace vemra::shell
