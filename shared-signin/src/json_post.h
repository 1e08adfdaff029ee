// The one request the sign-in calls make, a JSON POST, as each platform's HTTP client sends it
// (server_calls_posix.cpp: libcurl; server_calls_win32.cpp: WinHTTP).
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shared-signin/server_calls.h"

namespace vemra::shared_signin {

struct JsonPost {
  std::string_view path;
  nlohmann::json body;
  std::optional<std::string_view> bearer;
  bool read_body = true;  // false: stop at the headers whatever the status
};

inline bool is_2xx(long status) { return status >= 200 && status <= 299; }

// A value a header line cannot carry: one with a control character other than tab.
bool header_safe(std::string_view value);

// POSTs a compact JSON body (nlohmann orders members by name, byte-wise) to the client's
// origin and the path, with the JSON content type and, for a bearer, its Authorization header.
// Only a 2xx body is read, within the client's time-out counted again from the headers.
// Nothing when the request cannot be built or sent, or no headers came back.
std::optional<Reply> post_json(SigninClient& client, const JsonPost& request);

}  // namespace vemra::shared_signin
