#include "platform/call_dispatch.h"

namespace vemra::platform {

std::optional<std::string> capability_refusal(const context::AppContext& app_context, std::string_view key,
                                              std::string_view window_label, const CallOrigin& origin) {
  // An opaque origin ("null") reads as no address, so no remote grant matches it.
  const context::CallOrigin calling =
      origin.local ? context::CallOrigin{context::LocalPage{}}
                   : context::CallOrigin{context::RemotePage{origin.origin.empty() ? origin.url : origin.origin}};
  // Each window holds one web view under the window's own label.
  auto checked = context::check_capability(app_context.capability, key, window_label, window_label, calling);
  if (const auto* refusal = std::get_if<context::Refusal>(&checked)) return refusal->text;
  return std::nullopt;
}

}  // namespace vemra::platform
