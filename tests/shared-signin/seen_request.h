// What the tests' local sign-in servers record and answer, on either platform.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace signin_test {

struct SeenRequest {
  std::string method;
  std::string path;
  std::string body;
  std::multimap<std::string, std::string> headers;
  std::optional<std::string> header(const std::string& name) const;
};

struct CannedReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

}  // namespace signin_test
