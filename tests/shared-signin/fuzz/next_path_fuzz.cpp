// Whatever the target, the next path is local: it begins with exactly one "/"
// and is made only of the target's own bytes.
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared-signin/url.h"

using namespace vemra::shared_signin;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const std::string path = normalize_next_path(target);
  if (path.empty() || path[0] != '/' || path.starts_with("//")) std::abort();
  // The path is "/" or a tail of the target, with at most one "/" put before it.
  const std::string_view tail = std::string_view(path).substr(1);
  if (path != "/" && target.find(path) == std::string_view::npos &&
      target.find(tail) == std::string_view::npos)
    std::abort();
  return 0;
}
