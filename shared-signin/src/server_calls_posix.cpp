#include "shared-signin/server_calls.h"

#include <mutex>

#include <curl/curl.h>

#include "json_post.h"

namespace vemra::shared_signin {
namespace {

using Clock = std::chrono::steady_clock;

CURL* curl(SigninClient& client) { return static_cast<CURL*>(client.handle.get()); }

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

}  // namespace

std::optional<Reply> post_json(SigninClient& client, const JsonPost& request) {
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

namespace {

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

}  // namespace vemra::shared_signin
