#include "src/downloads/download_slots.h"

#include <memory>

#include "platform/path_text.h"
#include "src/commands/unicode_text.h"
#include "src/downloads/base64.h"
#include "src/downloads/download_files.h"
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

void SibrelSlot::keep_for_the_shells_run(std::shared_ptr<const void> run) {
  std::lock_guard lock(kept_mutex_);
  kept_.push_back(std::move(run));
}

// --- paths ------------------------------------------------------------------------------------

std::string path_text(const fs::path& path) { return commands::lossy_utf8(platform::path_to_utf8(path)); }

// --- begin, chunk, cancel ---------------------------------------------------------------------

namespace {

platform::CommandResult begin_download(DownloadSlot& slot, const fs::path& temp_root, const char* folder_name,
                             std::string_view filename, std::optional<std::uint64_t> total) {
  auto name = check_installer_name(filename);
  if (!name) return name.failure();
  fs::path folder_path = temp_root / folder_name;
  auto folder = DownloadFolder::open(folder_path);
  if (!folder) return folder.failure();

  if (auto made = make_fresh_file(*folder.value(), name.value()); !made) return made.failure();
  fs::path file = folder_path / platform::path_from_utf8(name.value());

  auto guard = slot.lock();
  if (!guard) return guard.failure();
  guard.value().state() =
      DownloadState{.file_path = file, .total = total.value_or(0), .received = 0, .folder = std::move(folder).value()};
  return nlohmann::json(path_text(file));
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
  const std::string name = platform::path_to_utf8(state.file_path->filename());
  if (auto appended = append_to_file(*state.folder, name, bytes, *length); !appended) return appended.failure();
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
    remove_file(*state.folder, platform::path_to_utf8(file->filename()));
  }
  state.folder.reset();
  state.total = 0;
  state.received = 0;
  return nlohmann::json(nullptr);
}

}  // namespace vemra::downloads
