// Windows: programs end with ".exe", the environment is read as UTF-16, and the engine is
// elevated through PowerShell's RunAs.
#include "src/programs/remote_desktop.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace vemra::programs {

std::string_view program_suffix() { return ".exe"; }

std::optional<std::string> process_env(const char* name) {
  const std::wstring wide_name = platform::to_wide(name);
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  size = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  value.resize(size);
  if (value.empty()) return std::string();
  // Refused rather than replaced: a variable that is not Unicode is skipped.
  const int length = static_cast<int>(value.size());
  int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), length, text.data(), bytes, nullptr, nullptr);
  return text;
}

// `wait` is not needed here: the command text itself says -Wait when the set-password start waits.
ElevatedStart rd_elevated_start(const std::filesystem::path& engine, const std::vector<std::string>& options,
                                bool /*wait*/) {
  return powershell_elevated_start(options.size() == 2 ? rd_set_password_command(engine, options[1])
                                                       : rd_start_command(engine));
}

}  // namespace vemra::programs
