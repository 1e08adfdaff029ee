// Whatever body a 2xx reply brings, each call's reader answers a result or BadReply without
// failing, and what it accepts holds the members the call requires.
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared-signin/server_calls.h"

using namespace vemra::shared_signin;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const Reply reply{.status = 200, .body = std::string(reinterpret_cast<const char*>(data), size), .body_read = true};
  const auto value = read_json_reply(reply);
  if (value) (void)value.value().dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
  else if (value.error() != NetError::BadReply) std::abort();

  const auto ticket = read_ticket_reply(reply);
  if (ticket && ticket.value().size() < 16) std::abort();
  if (!ticket && ticket.error() != NetError::BadReply) std::abort();
  const auto session = read_session_reply(reply);
  if (session && session.value().user_id.empty()) std::abort();
  if (!session && session.error() != NetError::BadReply) std::abort();
  const auto refreshed = read_refresh_reply(reply);
  if (!refreshed && refreshed.error() != NetError::BadReply) std::abort();
  // Accepted means a readable value: the same body reads as JSON.
  if ((ticket || session || refreshed) && !value) std::abort();
  return 0;
}
