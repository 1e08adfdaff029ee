// The download slots' file work inside a slot's folder held open since begin, one half per
// platform: calls relative to the folder's descriptor on Linux; on Windows paths below the
// folder, which is held without delete sharing and so cannot be renamed or replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"
#include "src/downloads/download_slots.h"

namespace vemra::downloads {

// A new, empty file under `name`, put in place of any file there in one step: a process that
// still holds the old one (an installer running, an opener reading) keeps its bytes.
platform::Status make_fresh_file(const DownloadFolder& folder, const std::string& name);

// Appends all of `data` to the file `name`; a missing file is an error, never made afresh.
platform::Status append_to_file(const DownloadFolder& folder, const std::string& name, const std::uint8_t* data,
                                std::size_t size);

// Removes the file `name`, ignoring any failure.
void remove_file(const DownloadFolder& folder, const std::string& name);

// The length of `name` when it is a regular file (a link is not followed), else none.
std::optional<std::uint64_t> regular_file_length(const DownloadFolder& folder, const std::string& name);

}  // namespace vemra::downloads
