// Whatever the remote-desktop engine prints, its info is an object with `installed` true that
// writes out as valid UTF-8, with `id` null unless `service` is exactly true.
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/commands/unicode_text.h"
#include "src/programs/remote_desktop.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  // The engine's output reaches the reader as lossy UTF-8, as run_rd_engine gives it.
  const std::string output = vemra::commands::lossy_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const nlohmann::json info = vemra::programs::read_rd_info(output);
  if (!info.is_object() || info.value("installed", false) != true) std::abort();
  const auto service = info.find("service");
  if ((service == info.end() || *service != true) && info.at("id") != nullptr) std::abort();
  (void)info.dump();  // throws on text that is not UTF-8, or overflows on deep nesting
  return 0;
}
