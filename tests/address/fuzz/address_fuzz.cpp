// The address reader on any text: no crash, parts that are views of the text, and for an
// address with a host (what the shell compares) a normalised form that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address/address_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto parts = vemra::address::read_address_parts(text)) {
    const auto inside = [&](std::string_view part) {
      return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
    };
    if (!inside(parts->scheme) || !inside(parts->host) || parts->host.empty()) __builtin_trap();
  }
  if (auto parsed = vemra::address::parse_url(text); parsed && parsed->host && !parsed->host->empty()) {
    auto again = vemra::address::parse_url(parsed->serialized);
    if (!again || again->serialized != parsed->serialized || again->host != parsed->host) __builtin_trap();
  }
  return 0;
}
