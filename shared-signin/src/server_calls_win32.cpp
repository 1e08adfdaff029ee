#include "shared-signin/server_calls.h"

#include <windows.h>
#include <winhttp.h>

#include "json_post.h"
#include "text_win32.h"

namespace vemra::shared_signin {
namespace {

using Clock = std::chrono::steady_clock;

struct Internet {
  HINTERNET h = nullptr;
  explicit Internet(HINTERNET handle) : h(handle) {}
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  ~Internet() {
    if (h) WinHttpCloseHandle(h);
  }
};

void release_session(void* handle) { WinHttpCloseHandle(static_cast<HINTERNET>(handle)); }

int timeout_ms(std::chrono::milliseconds timeout) {
  return timeout.count() <= 0 ? 1 : static_cast<int>(timeout.count());
}

// The origin's parts: scheme, host and port; the path of an origin (tests give one) prefixes
// every call's path.
struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring path;
};

std::optional<Target> read_target(const std::string& url) {
  std::wstring wide = win32::to_wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP) return std::nullopt;
  Target target{.host = std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                .port = parts.nPort,
                .secure = parts.nScheme == INTERNET_SCHEME_HTTPS,
                .path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
  return target;
}

// The rest of the time-out, for the next receive; a call past its deadline fails.
bool set_receive_deadline(HINTERNET request, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  DWORD ms = static_cast<DWORD>(timeout_ms(left));
  return WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms) &&
         WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &ms, sizeof ms);
}

bool read_body(HINTERNET request, Clock::time_point deadline, std::string& body) {
  char buffer[16384];
  for (;;) {
    if (!set_receive_deadline(request, deadline)) return false;
    DWORD n = 0;
    if (!WinHttpReadData(request, buffer, sizeof buffer, &n)) return false;
    if (n == 0) return true;
    body.append(buffer, n);
  }
}

}  // namespace

std::optional<Reply> post_json(SigninClient& client, const JsonPost& request) {
  auto session = static_cast<HINTERNET>(client.handle.get());
  if (!session) return std::nullopt;
  std::string payload;
  try {
    payload = request.body.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a value that is not UTF-8 cannot be sent as JSON
  }
  std::wstring headers = L"Content-Type: application/json\r\n";
  if (request.bearer) {
    if (!header_safe(*request.bearer)) return std::nullopt;
    // The token goes out as a header line only; WinHTTP keeps no log of it.
    headers += L"Authorization: Bearer " + win32::to_wide(*request.bearer) + L"\r\n";
  }
  const auto target = read_target(client.origin);
  if (!target) return std::nullopt;
  const std::wstring path = target->path + win32::to_wide(request.path);

  const Internet connection(WinHttpConnect(session, target->host.c_str(), target->port, 0));
  if (!connection.h) return std::nullopt;
  const Internet http(WinHttpOpenRequest(connection.h, L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         target->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!http.h) return std::nullopt;
  // A redirect is an answer of its own, not followed (as libcurl does by default).
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(http.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);

  const auto deadline = Clock::now() + client.timeout;
  if (!set_receive_deadline(http.h, deadline)) return std::nullopt;
  if (!WinHttpSendRequest(http.h, headers.c_str(), static_cast<DWORD>(-1L), payload.data(),
                          static_cast<DWORD>(payload.size()), static_cast<DWORD>(payload.size()), 0))
    return std::nullopt;
  // Interim replies are WinHTTP's own business: this waits for the final headers.
  if (!WinHttpReceiveResponse(http.h, nullptr)) return std::nullopt;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(http.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  Reply reply{.status = static_cast<long>(status)};
  // Only a 2xx body is ever read; closing the request drops any other.
  if (request.read_body && is_2xx(reply.status))
    reply.body_read = read_body(http.h, Clock::now() + client.timeout, reply.body);
  return reply;
}

SigninClient signin_http_client(std::string origin) {
  SigninClient client{.origin = std::move(origin)};
  const std::wstring agent = win32::to_wide(kSigninUserAgent);
  HINTERNET session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  // 4 s to resolve the name and 4 s to connect, as the connect time-out covers both elsewhere.
  if (session && WinHttpSetTimeouts(session, 4000, 4000, 8000, 8000)) {
    client.handle = {session, HttpHandleDeleter{.release = release_session}};
    client.connect_timeout = std::chrono::seconds(4);
    client.timeout = std::chrono::seconds(8);
    client.user_agent = kSigninUserAgent;
    return client;
  }
  if (session) WinHttpCloseHandle(session);
  // The plain client: no user agent of ours, WinHTTP's connect time-out, 30 s per request.
  session = WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session) client.handle = {session, HttpHandleDeleter{.release = release_session}};
  return client;  // without a session every call answers Unavailable
}

}  // namespace vemra::shared_signin
