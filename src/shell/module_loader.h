// The program's loader of the shell module: where the module is, and its entries by name.
#pragma once

#include <filesystem>

#include "platform/result.h"

namespace vemra::shell {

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
