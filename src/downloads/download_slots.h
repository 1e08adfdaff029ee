// The two download slots the page streams installers into, in base64 chunks: the shell's own
// self-update (UpdateSlot) and add-ons of the Sibrel store (SibrelSlot).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "src/downloads/update_progress.h"

namespace vemra::downloads {

// A slot's folder, opened once by begin and kept open: the download's file is made, written,
// checked, started and removed relative to it, so a folder swapped for a link after begin is
// never gone through.
class DownloadFolder {
 public:
  // Makes and opens `folder` itself (no link followed), accepted only as this user's private
  // folder; a refusal is answered in the OS's words. (download_files_*.cpp, per platform)
  static platform::Result<std::shared_ptr<const DownloadFolder>> open(const std::filesystem::path& folder);
  DownloadFolder(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~DownloadFolder();
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }
  // `relative` (a name in this folder, or below it) by a path that leads through the folder
  // held open here, whatever is at path() now; valid for other processes too while this
  // object lives ("/proc/<shell>/fd/<fd>/<relative>" on Linux; on Windows the folder's own
  // path, as the held folder cannot be renamed or replaced).
  std::filesystem::path held_path(const std::filesystem::path& relative) const;
  // Whether path() still leads to the folder held open here (no link, no other folder).
  bool path_leads_here() const;

 private:
  std::filesystem::path path_;
  int fd_;
};

// One streamed download.
struct DownloadState {
  std::optional<std::filesystem::path> file_path;  // none: no download in progress
  std::uint64_t total = 0;                         // announced size; 0 when none was announced
  std::uint64_t received = 0;                      // bytes written in full since the last begin
  std::shared_ptr<const DownloadFolder> folder;    // the folder file_path was made in
};

// A download state behind its own mutex. The lock is poisoned when a holder leaves by an
// exception: its state may be half-changed, so from then on every command answers
// "state poisoned" and leaves it alone.
class DownloadSlot {
 public:
  class Guard {
   public:
    Guard(Guard&&) = default;
    Guard& operator=(Guard&&) = delete;
    ~Guard();
    DownloadState& state() { return slot_->state_; }
    DownloadState* operator->() { return &slot_->state_; }

   private:
    friend class DownloadSlot;
    explicit Guard(DownloadSlot& slot, std::unique_lock<std::mutex> lock);
    DownloadSlot* slot_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  DownloadSlot() = default;
  DownloadSlot(const DownloadSlot&) = delete;
  DownloadSlot& operator=(const DownloadSlot&) = delete;

  // The locked state, or "state poisoned".
  platform::Result<Guard> lock();
  bool poisoned() const;

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  DownloadState state_;
};

// Two distinct types, so the shared application state holds one of each.
class UpdateSlot : public DownloadSlot {};
class SibrelSlot : public DownloadSlot {
 public:
  // A finished run whose file went to the desktop's opener, which reads it after the run has
  // ended: kept, with its folder held, for as long as the shell runs.
  void keep_for_the_shells_run(std::shared_ptr<const void> run);

 private:
  std::mutex kept_mutex_;
  std::vector<std::shared_ptr<const void>> kept_;
};

inline constexpr const char* kUpdateFolder = "vemra-update";
inline constexpr const char* kSibrelFolder = "vemra-sibrel";

// Sends an event to every page; answers whether the shell accepted it.
using EventEmitter = std::function<bool(std::string_view event, const nlohmann::ordered_json& payload)>;

// A path as UTF-8 text for the page; each ill-formed sequence becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The page commands on the slots. `temp_root` is the OS temporary folder in the shell.
platform::CommandResult vemra_update_begin(UpdateSlot& slot, const std::filesystem::path& temp_root,
                                 std::string_view filename, std::optional<std::uint64_t> total);
platform::CommandResult vemra_sibrel_begin(SibrelSlot& slot, const std::filesystem::path& temp_root,
                                 std::string_view filename, std::optional<std::uint64_t> total);
// Sends "vemra://update-progress" through `emit` after every successful chunk, with the lock
// released; a refused event does not fail the chunk.
platform::CommandResult vemra_update_chunk(UpdateSlot& slot, std::string_view data, const EventEmitter& emit);
platform::CommandResult vemra_sibrel_chunk(SibrelSlot& slot, std::string_view data);
platform::CommandResult vemra_sibrel_cancel(SibrelSlot& slot);

}  // namespace vemra::downloads
