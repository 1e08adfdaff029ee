// The local servers of the server-call tests on Windows: instances of signin_test_server.py, a
// Linux process on 127.0.0.1 that runs the test. The same interface as the Linux tests'
// in-process servers, so the server-call tests are one source for both builds.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "seen_request.h"

namespace signin_test {

// One instance of the server: its own canned replies and its own record of requests.
class LocalServer {
 public:
  LocalServer();
  std::string origin() const { return origin_; }
  void answer(const std::string& path, CannedReply reply);
  std::vector<SeenRequest> requests() const;

 private:
  int id_ = 0;
  std::string origin_;
};

// An origin on 127.0.0.1 where nothing listens: connections are refused.
std::string refused_origin();

// A server on 127.0.0.1 that misbehaves on purpose: it takes connections and never answers, or
// sends a reply's headers and then stalls in the body.
class StallingServer {
 public:
  struct Behaviour {
    bool answer = false;  // false: never a byte back
    int status = 200;
  };
  static Behaviour never_answers() { return {}; }
  static Behaviour headers_then_stall(int status) { return {.answer = true, .status = status}; }

  explicit StallingServer(Behaviour behaviour);
  ~StallingServer();
  std::string origin() const { return origin_; }
  // Closes every connection.
  void release();

 private:
  int id_ = 0;
  std::string origin_;
};

// A control request to the test server: its reply body, or an exception.
std::string control(const std::string& method, const std::string& path, const std::string& body = "");

}  // namespace signin_test
