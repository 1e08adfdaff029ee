#include "shared-signin/device_lock.h"

#include <string>
#include <thread>

#include "held_folder_win32.h"
#include "shared-signin/private_folder.h"
#include "text_win32.h"

namespace vemra::shared_signin {
namespace {

constexpr const wchar_t* kLockName = L"device.lock";

// File times count 100 ns ticks, the resolution the staleness rule is written in.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::int64_t ticks(const FILETIME& t) {
  return static_cast<std::int64_t>((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

DeviceLock::FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {.device = info.dwVolumeSerialNumber,
          .inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          .modified_ns = ticks(info.ftLastWriteTime) * 100};
}

// More than the stale age since the file was last written, and not dated ahead.
bool lock_is_stale(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const std::int64_t age = ticks(now) - ticks(data.ftLastWriteTime);
  return age >= 0 && age > kStaleLockAge.count() * kTicksPerSecond;
}

void write_pid(HANDLE file) {
  const std::string pid = std::to_string(GetCurrentProcessId());
  DWORD written = 0;
  // A failed write leaves the lock held all the same.
  WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
}

}  // namespace

Expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& folder,
                                                    std::chrono::nanoseconds wait) {
  auto held = win32::hold_folder(folder, win32::Hold::Create);
  if (!held) return fail(LockError{LockError::Io, held.error()});
  const std::filesystem::path path = without_trailing_separators(folder) / kLockName;
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    DWORD error = 0;
    // CREATE_NEW is the exclusive creation: of two processes exactly one succeeds. It never
    // follows a reparse point, so a planted one counts as a held lock.
    const HANDLE file = win32::open_in_folder(held.value(), kLockName, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                              CREATE_NEW, error);
    if (file != INVALID_HANDLE_VALUE) {
      write_pid(file);
      BY_HANDLE_FILE_INFORMATION info{};
      GetFileInformationByHandle(file, &info);  // after the write, so the time is the file's last change
      CloseHandle(file);
      return DeviceLock(path, identity_of(info));
    }
    // A file another process is deleting still answers "access denied" for a moment.
    const bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                        (error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (!exists) return fail(LockError{LockError::Io, win32::error_text(error)});
    // A holder that died leaves its file behind; try again at once once it is gone.
    if (lock_is_stale(path) && DeleteFileW(path.c_str())) continue;
    if (std::chrono::steady_clock::now() - started >= wait) return fail(LockError{LockError::Busy, {}});
    std::this_thread::sleep_for(kLockPollInterval);
  }
}

void release_device_lock(DeviceLock& lock) {
  if (!lock.held_) return;
  lock.held_ = false;
  auto held = win32::hold_folder(lock.path_.parent_path(), win32::Hold::OpenOnly);
  if (!held) return;
  DWORD error = 0;
  const HANDLE file = win32::open_in_folder(held.value(), kLockName, DELETE | FILE_READ_ATTRIBUTES, OPEN_EXISTING, error);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  // Another process that found this lock stale and took it over holds a file of its own now;
  // the file checked is the file deleted, through the same handle.
  if (GetFileInformationByHandle(file, &info) && identity_of(info) == lock.made_) {
    FILE_DISPOSITION_INFO dispose{.DeleteFile = TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(file);
}

}  // namespace vemra::shared_signin
