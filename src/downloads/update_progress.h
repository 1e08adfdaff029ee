// The self-update's progress, sent to pages after every chunk.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace vemra::downloads {

inline constexpr const char* kUpdateProgressEvent = "vemra://update-progress";

// The payload of "vemra://update-progress".
struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::int32_t percent = -1;
};

// -1 without a total; otherwise received/total in percent, halves away from zero, at most 100.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);
UpdateProgress update_progress(std::uint64_t received, std::uint64_t total);
// {"received":..,"total":..,"percent":..} in that order.
nlohmann::ordered_json update_progress_payload(const UpdateProgress& progress);

}  // namespace vemra::downloads
