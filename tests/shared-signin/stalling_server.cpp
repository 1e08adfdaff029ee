/*
 * Runs a loopback TCP server on a background thread that polls a stop pipe and, in answering mode,
 * the listening socket too. Accepted sockets stay open in the thread's own list, so clients wait
 * on them instead of seeing an end. One byte on the pipe ends the loop, which closes those
 * sockets; the destructor joins the thread before closing the descriptors it polls.
 */
#include "stalling_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace signin_test {

StallingServer::StallingServer(Behaviour behaviour) : behaviour_(behaviour) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 16) != 0 || ::pipe2(stop_fds_, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  // The bind used port 0, so the kernel chose a free port, which is read back here.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because serve() uses the descriptors set up above.
  thread_ = std::thread([this] { serve(); });
}

StallingServer::~StallingServer() {
  release();
  ::close(listen_fd_);
  ::close(stop_fds_[0]);
  ::close(stop_fds_[1]);
}

void StallingServer::release() {
  // After the first join the thread is no longer joinable, so a second call, such as the
  // destructor's, does nothing.
  if (!thread_.joinable()) return;
  (void)::write(stop_fds_[1], "x", 1);
  thread_.join();
}

void StallingServer::serve() {
  std::vector<int> connections;
  for (;;) {
    pollfd fds[2] = {{stop_fds_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    // Never answering means never accepting: the kernel completes the
    // handshake, and the request sits unread.
    const int watched = behaviour_.answer ? 2 : 1;
    if (::poll(fds, watched, -1) < 0) continue;
    if (fds[0].revents) break;
    if (watched == 2 && fds[1].revents) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      connections.push_back(fd);
      // Wait for the request's head, then send headers and one byte of a
      // longer body.
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      // The body promises 100 bytes and one is sent, leaving the client waiting for 99 more.
      const std::string reply = "HTTP/1.1 " + std::to_string(behaviour_.status) +
                                " Stalled\r\nContent-Type: application/json\r\n"
                                "Content-Length: 100\r\n\r\n{";
      (void)::write(fd, reply.data(), reply.size());
    }
  }
  for (const int fd : connections) ::close(fd);
}

}  // namespace signin_test
