/*
 * Implements the fixtures that the sign-in tests share: temporary folders, a recording HTTP
 * server, a child process running the lock helper, and file utilities. The server answers on its
 * own threads, so its canned replies and recorded requests are guarded by one mutex. The helper's
 * output arrives through a pipe, letting a test wait for a line before going on. Destructors stop
 * what was started, so a failed assertion leaves no server thread or helper running.
 */
#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef SIGNIN_LOCK_HELPER
#error "SIGNIN_LOCK_HELPER must name the lock helper program"
#endif

namespace signin_test {

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so the string must be writable and is stored only
  // afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vemra-signin-test.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Header names are compared without regard to case; with repeated headers the first match is
// returned.
std::optional<std::string> SeenRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

LocalServer::LocalServer() {
  const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.path, req.body,
                     std::multimap<std::string, std::string>(req.headers.begin(), req.headers.end())});
    // A path with no canned reply gets 404, and its request is still recorded above.
    const auto it = replies_.find(req.path);
    const CannedReply reply = it == replies_.end() ? CannedReply{.status = 404} : it->second;
    res.status = reply.status;
    res.set_content(reply.body, reply.content_type.c_str());
  };
  server_.Post(".*", handle);
  server_.Get(".*", handle);
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a port on 127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() does nothing to a server that is not running yet.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer() {
  server_.stop();
  thread_.join();
}

void LocalServer::answer(const std::string& path, CannedReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<SeenRequest> LocalServer::requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can inspect it while requests still arrive.
  return seen_;
}

std::string refused_origin() {
  // Bind a port, then close it: nothing listens there for the test's life.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

// Both pipe ends close on exec, but dup2's copy on standard output does not, so the helper keeps
// just that one. If the program cannot be started, the child exits with 127, which wait() returns.
Helper::Helper(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    std::string program = SIGNIN_LOCK_HELPER;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // The parent's write end is closed by now; otherwise reading would not reach an end when the
  // helper exits.
  out_ = ::fdopen(pipe_fds[0], "r");
}

Helper::~Helper() {
  if (!waited_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (out_) std::fclose(out_);
}

std::string Helper::read_line() {
  char buffer[256];
  if (!std::fgets(buffer, sizeof buffer, out_)) return {};
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// A child can be reaped once, so the result is kept for later calls. Death by SIGKILL, signal 9,
// gives 137.
int Helper::wait() {
  if (!waited_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    waited_ = true;
  }
  return status_;
}

void Helper::kill_hard() {
  ::kill(pid_, SIGKILL);
  // Reaps the child, so the process is gone, not a zombie, when this returns.
  wait();
}

void age_file(const std::filesystem::path& path, std::chrono::milliseconds age) {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Subtracting in whole nanoseconds avoids a negative tv_nsec: 100 s and 200 ns less 1 ms becomes
  // 99 s and 999000200 ns.
  const auto when_ns = std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec -
                       std::chrono::duration_cast<std::chrono::nanoseconds>(age).count();
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = when_ns / 1'000'000'000;
  times[0].tv_nsec = times[1].tv_nsec = when_ns % 1'000'000'000;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement, so a read that
  // follows sees the text.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace signin_test
