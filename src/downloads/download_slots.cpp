#include "src/downloads/download_slots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

#include "platform/os_error.h"
#include "shared-signin/private_folder.h"
#include "src/commands/unicode_text.h"
#include "src/downloads/base64.h"
#include "src/downloads/installer_name.h"

namespace vemra::downloads {
namespace fs = std::filesystem;

// --- the slot lock ---------------------------------------------------------------------------

DownloadSlot::Guard::Guard(DownloadSlot& slot, std::unique_lock<std::mutex> lock)
    : slot_(&slot), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

DownloadSlot::Guard::~Guard() {
  // Leaving by an exception: whatever the holder was doing to the state is half done.
  if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) slot_->poisoned_ = true;
}

platform::Result<DownloadSlot::Guard> DownloadSlot::lock() {
  std::unique_lock lock(mutex_);
  if (poisoned_) return platform::CommandError{"state poisoned"};
  return Guard(*this, std::move(lock));
}

bool DownloadSlot::poisoned() const {
  std::lock_guard lock(mutex_);
  return poisoned_;
}

// --- the slot's folder ----------------------------------------------------------------------

platform::Result<std::shared_ptr<const DownloadFolder>> DownloadFolder::open(const fs::path& folder) {
  // The OS temporary folder is shared by every user on Linux: the slot's folder must be ours
  // alone, or another user could swap the installer between download and install.
  auto opened = shared_signin::open_private_folder(folder, shared_signin::FolderMode::Create);
  if (!opened) return platform::CommandError{platform::os_error_text(opened.error().os_error)};
  return std::make_shared<const DownloadFolder>(folder, opened.value().release());
}

DownloadFolder::~DownloadFolder() { ::close(fd_); }

fs::path DownloadFolder::held_path(const fs::path& relative) const {
  return fs::path("/proc") / std::to_string(::getpid()) / "fd" / std::to_string(fd_) / relative;
}

bool DownloadFolder::path_leads_here() const {
  struct stat here;
  struct stat there;
  return ::fstat(fd_, &here) == 0 && ::lstat(path_.c_str(), &there) == 0 && S_ISDIR(there.st_mode) &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

void SibrelSlot::keep_for_the_shells_run(std::shared_ptr<const void> run) {
  std::lock_guard lock(kept_mutex_);
  kept_.push_back(std::move(run));
}

// --- paths ------------------------------------------------------------------------------------

std::string path_text(const fs::path& path) { return commands::lossy_utf8(path.native()); }

// --- begin, chunk, cancel ---------------------------------------------------------------------

namespace {

platform::CommandError os_failure(int error_number) { return platform::CommandError{platform::os_error_text(error_number)}; }

// A new, empty file under `name`, put in place of any file there in one step: a process that
// still holds the old one (an installer running, an opener reading) keeps its bytes. Cleaned
// names never begin with '.', so the file made first never meets one of them.
platform::Status make_fresh_file(int folder_fd, const std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char fresh[32];
    std::snprintf(fresh, sizeof fresh, ".begin-%08x%08x", random(), random());
    int fd = ::openat(folder_fd, fresh, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return os_failure(errno);
    ::close(fd);
    if (::renameat(folder_fd, fresh, folder_fd, name.c_str()) != 0) {
      int failure = errno;
      ::unlinkat(folder_fd, fresh, 0);
      return os_failure(failure);
    }
    return platform::ok_status();
  }
  return os_failure(EEXIST);
}

platform::CommandResult begin_download(DownloadSlot& slot, const fs::path& temp_root, const char* folder_name,
                             std::string_view filename, std::optional<std::uint64_t> total) {
  auto name = check_installer_name(filename);
  if (!name) return name.failure();
  fs::path folder_path = temp_root / folder_name;
  auto folder = DownloadFolder::open(folder_path);
  if (!folder) return folder.failure();

  if (auto made = make_fresh_file(folder.value()->fd(), name.value()); !made) return made.failure();
  fs::path file = folder_path / name.value();

  auto guard = slot.lock();
  if (!guard) return guard.failure();
  guard.value().state() =
      DownloadState{.file_path = file, .total = total.value_or(0), .received = 0, .folder = std::move(folder).value()};
  return nlohmann::json(path_text(file));
}

int append_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// The decoded chunk, kept per thread between calls: a fresh 2 MiB buffer for every chunk
// costs page faults and zeroing that show in the upload's speed.
struct ChunkBuffer {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t capacity = 0;

  std::uint8_t* reserve(std::size_t size) {
    if (size > capacity) {
      data.reset(new std::uint8_t[size]);
      capacity = size;
    }
    return data.get();
  }
};

platform::Result<UpdateProgress> append_chunk(DownloadSlot& slot, std::string_view data) {
  thread_local ChunkBuffer buffer;
  std::uint8_t* bytes = buffer.reserve(decoded_capacity(data.size()));
  std::optional<std::size_t> length = decode_base64_into(data, bytes);
  if (!length) return platform::CommandError{"bad base64"};
  auto guard = slot.lock();
  if (!guard) return guard.failure();
  DownloadState& state = guard.value().state();
  if (!state.file_path) return platform::CommandError{"no download in progress"};
  // Append only: a file removed behind our back is an error, not a fresh empty download.
  int fd = ::openat(state.folder->fd(), state.file_path->filename().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return os_failure(errno);
  int failure = append_all(fd, bytes, *length);
  if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure) return os_failure(failure);
  state.received += *length;
  return update_progress(state.received, state.total);
}

}  // namespace

platform::CommandResult vemra_update_begin(UpdateSlot& slot, const fs::path& temp_root, std::string_view filename,
                                 std::optional<std::uint64_t> total) {
  return begin_download(slot, temp_root, kUpdateFolder, filename, total);
}

platform::CommandResult vemra_sibrel_begin(SibrelSlot& slot, const fs::path& temp_root, std::string_view filename,
                                 std::optional<std::uint64_t> total) {
  return begin_download(slot, temp_root, kSibrelFolder, filename, total);
}

platform::CommandResult vemra_update_chunk(UpdateSlot& slot, std::string_view data, const EventEmitter& emit) {
  auto progress = append_chunk(slot, data);
  if (!progress) return progress.failure();
  // Sent with the lock released; a refused event does not fail the chunk.
  if (emit) (void)emit(kUpdateProgressEvent, update_progress_payload(progress.value()));
  return nlohmann::json(progress.value().received);
}

platform::CommandResult vemra_sibrel_chunk(SibrelSlot& slot, std::string_view data) {
  auto progress = append_chunk(slot, data);
  if (!progress) return progress.failure();
  return nlohmann::json(progress.value().received);
}

platform::CommandResult vemra_sibrel_cancel(SibrelSlot& slot) {
  auto guard = slot.lock();
  if (!guard) return guard.failure();
  DownloadState& state = guard.value().state();
  if (auto file = std::exchange(state.file_path, std::nullopt)) {
    ::unlinkat(state.folder->fd(), file->filename().c_str(), 0);
  }
  state.folder.reset();
  state.total = 0;
  state.received = 0;
  return nlohmann::json(nullptr);
}

}  // namespace vemra::downloads
