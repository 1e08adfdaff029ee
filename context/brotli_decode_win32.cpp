#include "context/asset_table.h"

namespace vemra::context {

// Debian has no MinGW-w64 build of libbrotli, and the page is served only to a web view, which
// this build does not have yet: every stream reads as malformed, so no page is ever served.
std::optional<std::string> brotli_decompress(std::string_view) { return std::nullopt; }

}  // namespace vemra::context
