#include "platform/os.h"

#include <windows.h>
#include <bcrypt.h>
#include <shobjidl.h>

#include <stdexcept>
#include <system_error>

#include "platform/os_error.h"
#include "platform/text_win32.h"

namespace vemra::platform {

std::uint16_t user_default_ui_language() { return GetUserDefaultUILanguage(); }

void set_application_identity(const std::string& identifier) {
  // The taskbar groups the windows and pins the program under this id. A failure leaves the
  // id Windows derives from the executable, which only groups differently.
  SetCurrentProcessExplicitAppUserModelID(to_wide(identifier).c_str());
}

std::filesystem::path temp_dir() {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (!ec) return dir;
  wchar_t windows[MAX_PATH + 1];
  UINT size = GetWindowsDirectoryW(windows, MAX_PATH + 1);
  return size && size <= MAX_PATH ? std::filesystem::path(windows) / L"Temp" : std::filesystem::path(L"C:\\Windows\\Temp");
}

Result<std::filesystem::path> current_executable() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD size = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (size == 0) return CommandError{os_error_text(static_cast<int>(GetLastError()))};
    // A full buffer means the name was cut short.
    if (size < buffer.size()) {
      buffer.resize(size);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return CommandError{os_error_text(ERROR_INSUFFICIENT_BUFFER)};
    buffer.resize(buffer.size() * 2);
  }
}

void os_random_bytes(std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    ULONG chunk = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    NTSTATUS status = BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status))
      throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
    out += chunk;
    size -= chunk;
  }
}

}  // namespace vemra::platform
