// The stamp of the last sign-out this process acted on, shared by the start-up hand-off,
// the forget-here command and the watchers.
#pragma once

#include <atomic>
#include <cstdint>

namespace vemra::signin {

// One process-wide value, 0 at start; read and exchanged with sequentially consistent order.
std::atomic<std::int64_t>& last_seen_signed_out_at();

}  // namespace vemra::signin
