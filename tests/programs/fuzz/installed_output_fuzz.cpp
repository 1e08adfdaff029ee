// Whatever PowerShell prints, the reader answers a JSON array that writes out as valid UTF-8,
// with every object's location filled once and for all, and reads back the same from its own
// writing.
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/programs/installed_query.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  nlohmann::json list = vemra::programs::read_installed_output(output);
  if (!list.is_array()) std::abort();
  (void)list.dump();  // throws on text that is not UTF-8
  for (const nlohmann::json& app : list) {
    if (vemra::programs::fill_app_location(app) != app) std::abort();
  }
  // Read again from its own writing, the list is the same.
  // (Compared as written: a number out of range reads as infinity and writes as null.)
  const std::string written = list.dump();
  if (vemra::programs::read_installed_output(written).dump() != written) std::abort();
  return 0;
}
