#include "platform/os_error.h"

#include <windows.h>

#include "platform/text_win32.h"

namespace vemra::platform {

std::string os_error_text(int error_number) {
  wchar_t* buffer = nullptr;
  // The system's own text, in the user's language; no inserts, so a text with "%1" stays whole.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error_number), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = length ? std::wstring(buffer, length) : std::wstring();
  LocalFree(buffer);
  // The texts end in a line break.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  if (message.empty()) message = L"Unknown error";
  return to_utf8(message) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace vemra::platform
