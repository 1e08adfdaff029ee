// The local servers of the server-call tests on Linux: in process, on 127.0.0.1.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "../stalling_server.h"
#include "seen_request.h"

namespace signin_test {

// An HTTP server on 127.0.0.1 that answers each path with a canned reply and
// records every request it sees.
class LocalServer {
 public:
  LocalServer();
  ~LocalServer();
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(const std::string& path, CannedReply reply);
  std::vector<SeenRequest> requests() const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, CannedReply> replies_;
  std::vector<SeenRequest> seen_;
};

// An origin on 127.0.0.1 where nothing listens: connections are refused.
std::string refused_origin();

}  // namespace signin_test
