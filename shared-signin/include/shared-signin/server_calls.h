// The four JSON calls to the platform's sign-in server. A client is used from
// one thread at a time; each operation builds its own.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shared-signin/expected.h"
#include "vemra/build_config.h"

namespace vemra::shared_signin {

enum class NetError { Rejected, Unavailable, BadReply };

// Frees the HTTP client's handle.
// Releases through the function the client's builder put here, so code that only carries or
// drops a client (a context without one included) needs no HTTP library at all.
struct HttpHandleDeleter {
  void (*release)(void* handle) = nullptr;
  void operator()(void* handle) const {
    if (release) release(handle);
  }
};

struct SigninClient {
  std::string origin = build::PLATFORM_ORIGIN;  // scheme and host, no trailing slash
  std::chrono::milliseconds connect_timeout{0};   // 0: the HTTP client's own default
  std::chrono::milliseconds timeout{30000};       // to the headers, and again for the body
  std::string user_agent;                         // empty: none of our own
  std::unique_ptr<void, HttpHandleDeleter> handle;  // null when no HTTP client could be built
};

inline constexpr const char* kSigninUserAgent = "VemraDesktop-Signin/0.1.0";

// 4 s to connect, 8 s per request, our user agent; the HTTP client's defaults
// when that cannot be built.
SigninClient signin_http_client(std::string origin = build::PLATFORM_ORIGIN);

// What came back for a request whose headers arrived.
struct Reply {
  long status = 0;
  std::string body;       // read only for a 2xx status
  bool body_read = false; // the whole body arrived within the time-out
};

// A reply's body nested deeper than this is BadReply, as an unreadable one is.
inline constexpr int kMaxReplyDepth = 512;

// 401/403 Rejected; 2xx the parsed body or BadReply; anything else Unavailable.
Expected<nlohmann::json, NetError> read_json_reply(const Reply& reply);

struct RefreshedSession {
  std::string token;
  std::string refresh_token;
};

struct ClientSession {
  std::string user_id;
  std::string token;
  std::string refresh_token;
};

// What each call makes of the reply that came back (read_json_reply, then its members).
Expected<RefreshedSession, NetError> read_refresh_reply(const Reply& reply);
Expected<ClientSession, NetError> read_session_reply(const Reply& reply);
Expected<std::string, NetError> read_ticket_reply(const Reply& reply);

Expected<RefreshedSession, NetError> refresh_session(SigninClient& client,
                                                     std::string_view refresh_token);
Expected<ClientSession, NetError> exchange_ticket(SigninClient& client, std::string_view ticket);
Expected<std::string, NetError> mint_ticket(SigninClient& client, std::string_view token);
// Best effort: whatever happens is ignored.
void logout_everywhere(SigninClient& client, std::string_view refresh_token);

}  // namespace vemra::shared_signin
