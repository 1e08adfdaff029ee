// The wall clock in the unit every stamp uses.
#pragma once

#include <cstdint>

namespace vemra::shared_signin {

// Whole milliseconds since 1970-01-01 00:00 UTC; 0 when the clock is earlier.
std::uint64_t now_unix_ms();

}  // namespace vemra::shared_signin
