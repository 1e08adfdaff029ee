#include "shared-signin/state_folder.h"

#include <string>

#include "held_folder_win32.h"

namespace vemra::shared_signin {
namespace {

struct OwnedFile {
  HANDLE h;
  ~OwnedFile() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

std::int64_t read_signed_out_at(const std::filesystem::path& folder) {
  auto held = win32::hold_folder(folder, win32::Hold::OpenOnly);
  if (!held) return 0;
  DWORD error = 0;
  const OwnedFile file{win32::open_in_folder(held.value(), L"signed-out-at", GENERIC_READ, OPEN_EXISTING, error)};
  if (file.h == INVALID_HANDLE_VALUE || GetFileType(file.h) != FILE_TYPE_DISK) return 0;
  // One byte more than a stamp may take tells a longer file from a full one.
  char buffer[kMaxStampBytes + 1];
  DWORD size = 0;
  while (size < sizeof buffer) {
    DWORD n = 0;
    if (!ReadFile(file.h, buffer + size, static_cast<DWORD>(sizeof buffer - size), &n, nullptr)) return 0;
    if (n == 0) break;
    size += n;
  }
  if (size > kMaxStampBytes) return 0;
  return parse_signed_out_at(std::string_view(buffer, size));
}

void write_signed_out_at(const std::filesystem::path& folder, std::int64_t stamp) {
  auto held = win32::hold_folder(folder, win32::Hold::Create);
  if (!held) return;
  DWORD error = 0;
  const OwnedFile file{win32::open_in_folder(held.value(), L"signed-out-at", GENERIC_WRITE, OPEN_ALWAYS, error)};
  // Truncated only once it is known to be a plain file.
  if (file.h == INVALID_HANDLE_VALUE || GetFileType(file.h) != FILE_TYPE_DISK || !SetEndOfFile(file.h)) return;
  const std::string text = std::to_string(stamp);
  DWORD written = 0;
  for (DWORD done = 0; done < text.size(); done += written) {
    if (!WriteFile(file.h, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) || written == 0)
      return;
  }
}

}  // namespace vemra::shared_signin
