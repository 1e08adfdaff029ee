#include "src/shell/module_loader.h"

#include <dlfcn.h>

#include <system_error>

namespace vemra::shell {

std::filesystem::path shell_module_path(const std::filesystem::path& program) {
  const std::filesystem::path folder = program.parent_path();
  std::filesystem::path installed = folder / VEMRA_WINDOWED_SHELL_INSTALLED;
  std::error_code ec;
  if (std::filesystem::exists(installed, ec)) return installed;
  return folder / VEMRA_WINDOWED_SHELL_FILE;
}

platform::Result<void*> load_shell_module_entry(const char* name) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return platform::Failure{"cannot find the program: " + ec.message()};
  std::filesystem::path module = shell_module_path(program);
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return platform::Failure{::dlerror()};
  void* entry = ::dlsym(handle, name);
  if (!entry) return platform::Failure{::dlerror()};
  return entry;
}

}  // namespace vemra::shell
