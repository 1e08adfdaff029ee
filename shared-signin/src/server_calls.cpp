#include "shared-signin/server_calls.h"

#include <mutex>

#include <curl/curl.h>

namespace vemra::shared_signin {
namespace {

using Clock = std::chrono::steady_clock;

CURL* curl(SigninClient& client) { return static_cast<CURL*>(client.handle.get()); }

bool is_2xx(long status) { return status >= 200 && status <= 299; }

// One request in flight: the deadline moves from the headers to the body.
struct Transfer {
  CURL* handle;
  std::chrono::milliseconds timeout;
  Clock::time_point deadline;
  bool read_body;   // false: stop at the headers whatever the status
  long status = 0;  // set once the final headers are in
  std::string body;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  if (line != "\r\n" && line != "\n") return n;
  long status = 0;
  curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &status);
  // An interim reply, or a proxy's answer to CONNECT (no status yet): the
  // server's own reply follows.
  if (status < 200) return n;
  t.status = status;
  // Only a 2xx body is ever read; stop the transfer before any other body.
  if (!t.read_body || !is_2xx(status)) return 0;
  t.deadline = Clock::now() + t.timeout;
  return n;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  t.body.append(data, size * count);
  return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<const Transfer*>(user);
  return Clock::now() > t.deadline ? 1 : 0;
}

// A byte a header line cannot carry: a control character other than tab.
bool header_safe(std::string_view value) {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

struct Request {
  std::string_view path;
  nlohmann::json body;
  std::optional<std::string_view> bearer;
  bool read_body = true;
};

// POSTs a compact JSON body (nlohmann orders members by name, byte-wise).
// Nothing when the request cannot be built or sent, or no headers came back.
std::optional<Reply> post_json(SigninClient& client, const Request& request) {
  CURL* handle = curl(client);
  if (!handle) return std::nullopt;
  std::string payload;
  try {
    payload = request.body.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // a value that is not UTF-8 cannot be sent as JSON
  }
  HeaderList headers;
  if (!headers.add("Content-Type: application/json")) return std::nullopt;
  if (request.bearer) {
    if (!header_safe(*request.bearer)) return std::nullopt;
    // The token is sensitive: it goes out as a header line only, and the
    // HTTP client's verbose output, the one place it could show, stays off.
    if (!headers.add("Authorization: Bearer " + std::string(*request.bearer))) return std::nullopt;
  }
  const std::string url = client.origin + std::string(request.path);

  Transfer transfer{.handle = handle, .timeout = client.timeout,
                    .deadline = Clock::now() + client.timeout, .read_body = request.read_body};
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.c_str());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  const CURLcode rc = curl_easy_perform(handle);
  // Nothing of this request may reach the next one on the same handle.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);

  if (transfer.status == 0) return std::nullopt;
  return Reply{.status = transfer.status, .body = std::move(transfer.body),
               .body_read = rc == CURLE_OK};
}

// The member as a string, or nothing when missing or of another type.
std::optional<std::string> string_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The status and body rules, then the members `take` reads from the reply's object.
template <class T, class Take>
Expected<T, NetError> read_reply(const Reply& reply, Take take) {
  auto value = read_json_reply(reply);
  if (!value) return fail(value.error());
  if (!value.value().is_object()) return fail(NetError::BadReply);
  std::optional<T> taken = take(value.value());
  if (!taken) return fail(NetError::BadReply);
  return std::move(*taken);
}

// Counts how deep the text nests and stops past kMaxReplyDepth; everything else is the
// parser's business.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++depth_ <= kMaxReplyDepth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return ++depth_ <= kMaxReplyDepth; }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int depth_ = 0;
};

void release_curl_handle(void* handle) { curl_easy_cleanup(static_cast<CURL*>(handle)); }

}  // namespace

SigninClient signin_http_client(std::string origin) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  SigninClient client{.origin = std::move(origin)};
  client.handle = {curl_easy_init(), HttpHandleDeleter{.release = release_curl_handle}};
  CURL* handle = curl(client);
  if (!handle) return client;  // every call then answers Unavailable
  // No signals from the resolver: calls run on worker threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  const bool configured =
      curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 4000L) == CURLE_OK &&
      curl_easy_setopt(handle, CURLOPT_USERAGENT, kSigninUserAgent) == CURLE_OK;
  if (configured) {
    client.connect_timeout = std::chrono::seconds(4);
    client.timeout = std::chrono::seconds(8);
    client.user_agent = kSigninUserAgent;
  } else {
    // The plain client: its own defaults and a 30 s time-out.
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  }
  return client;
}

Expected<nlohmann::json, NetError> read_json_reply(const Reply& reply) {
  if (reply.status == 401 || reply.status == 403) return fail(NetError::Rejected);
  if (!is_2xx(reply.status)) return fail(NetError::Unavailable);
  if (!reply.body_read) return fail(NetError::BadReply);
  // A reply nested deeper than any real one is no answer: whatever later walks or writes the
  // value would recurse once per level.
  DepthCheck depth;
  if (!nlohmann::json::sax_parse(reply.body, &depth)) return fail(NetError::BadReply);
  auto value = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail(NetError::BadReply);
  return value;
}

Expected<RefreshedSession, NetError> read_refresh_reply(const Reply& reply) {
  return read_reply<RefreshedSession>(reply, [](const nlohmann::json& value) -> std::optional<RefreshedSession> {
    auto token = string_member(value, "token");
    auto refresh = string_member(value, "refreshToken");
    if (!token || !refresh) return std::nullopt;
    return RefreshedSession{std::move(*token), std::move(*refresh)};
  });
}

Expected<ClientSession, NetError> read_session_reply(const Reply& reply) {
  return read_reply<ClientSession>(reply, [](const nlohmann::json& value) -> std::optional<ClientSession> {
    const auto user = value.find("user");
    if (user == value.end() || !user->is_object()) return std::nullopt;
    auto id = string_member(*user, "id");
    auto token = string_member(value, "token");
    auto refresh = string_member(value, "refreshToken");
    if (!id || id->empty() || !token || !refresh) return std::nullopt;
    return ClientSession{std::move(*id), std::move(*token), std::move(*refresh)};
  });
}

Expected<std::string, NetError> read_ticket_reply(const Reply& reply) {
  return read_reply<std::string>(reply, [](const nlohmann::json& value) -> std::optional<std::string> {
    auto ticket = string_member(value, "ticket");
    if (!ticket || ticket->size() < 16) return std::nullopt;
    return ticket;
  });
}

Expected<RefreshedSession, NetError> refresh_session(SigninClient& client,
                                                     std::string_view refresh_token) {
  const auto reply = post_json(client, {.path = "/api/auth/refresh", .body = {{"refreshToken", refresh_token}}});
  if (!reply) return fail(NetError::Unavailable);
  return read_refresh_reply(*reply);
}

Expected<ClientSession, NetError> exchange_ticket(SigninClient& client, std::string_view ticket) {
  const auto reply = post_json(client, {.path = "/api/sso/client-session", .body = {{"ticket", ticket}}});
  if (!reply) return fail(NetError::Unavailable);
  return read_session_reply(*reply);
}

Expected<std::string, NetError> mint_ticket(SigninClient& client, std::string_view token) {
  const auto reply =
      post_json(client, {.path = "/api/sso/ticket", .body = {{"panel", "ferlu-desktop"}}, .bearer = token});
  if (!reply) return fail(NetError::Unavailable);
  return read_ticket_reply(*reply);
}

void logout_everywhere(SigninClient& client, std::string_view refresh_token) {
  // The sign-out goes on whatever the server answers: a server that cannot be reached leaves the
  // refresh token to expire, and this device forgets it all the same.
  (void)post_json(client, {.path = "/api/auth/logout",
                           .body = {{"everywhere", true}, {"refreshToken", refresh_token}},
                           .read_body = false});
}

}  // namespace vemra::shared_signin
