// A server on 127.0.0.1 that misbehaves on purpose: it takes connections and
// never answers, or sends a reply's headers and then stalls in the body.
#pragma once

#include <string>
#include <thread>
#include <vector>

namespace signin_test {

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
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Closes every connection and stops taking new ones.
  void release();

 private:
  void serve();
  Behaviour behaviour_;
  int listen_fd_ = -1;
  int stop_fds_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

}  // namespace signin_test
