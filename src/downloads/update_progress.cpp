#include "src/downloads/update_progress.h"

#include <cmath>

namespace vemra::downloads {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  double percent = std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return percent >= 100.0 ? 100 : static_cast<std::int32_t>(percent);
}

UpdateProgress update_progress(std::uint64_t received, std::uint64_t total) {
  return {.received = received, .total = total, .percent = update_percent(received, total)};
}

nlohmann::ordered_json update_progress_payload(const UpdateProgress& progress) {
  nlohmann::ordered_json payload;
  payload["received"] = progress.received;
  payload["total"] = progress.total;
  payload["percent"] = progress.percent;
  return payload;
}

}  // namespace vemra::downloads
