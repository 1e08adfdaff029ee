#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/os_error.h"
#include "platform/windows_start.h"

extern char** environ;

namespace vemra::platform {
namespace {

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

struct Started {
  pid_t pid = -1;
  Fd stdout_pipe;  // read ends, valid only for captured streams
  Fd stderr_pipe;
};

// Close-on-exec on both ends, so a child started at the same time by another thread does not
// inherit them (it would hold the write end open and the reader would never see the end).
int open_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  return 0;
}

int route_output(SpawnSetup& setup, int target, Output mode, bool allow_capture, Pipe& pipe) {
  if (mode == Output::inherit) return 0;
  if (mode == Output::capture && allow_capture) {
    if (int err = open_pipe(pipe)) return err;
    return posix_spawn_file_actions_adddup2(&setup.actions, pipe.write.get(), target);
  }
  return posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", O_WRONLY, 0);
}

int route_input(SpawnSetup& setup, Input mode) {
  switch (mode) {
    case Input::inherit:
      return 0;
    case Input::null_device:
      return posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    case Input::closed:
      return posix_spawn_file_actions_addclose(&setup.actions, STDIN_FILENO);
  }
  return 0;
}

// Children start with an empty signal mask and SIGPIPE at its default: the shell's worker
// threads may block signals, and an ignored SIGPIPE would be inherited across exec.
int reset_signals(SpawnSetup& setup) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  if (int err = posix_spawnattr_setsigmask(&setup.attributes, &none)) return err;
  if (int err = posix_spawnattr_setsigdefault(&setup.attributes, &defaults)) return err;
  return posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

Result<Started> spawn(const std::vector<std::string>& argv, const ProcessOptions& options,
                      bool allow_capture) {
  if (argv.empty()) return Failure{os_error_text(EINVAL)};
  SpawnSetup setup;
  Pipe out;
  Pipe err;
  int failure = route_input(setup, options.stdin_mode);
  if (!failure) failure = route_output(setup, STDOUT_FILENO, options.stdout_mode, allow_capture, out);
  if (!failure) failure = route_output(setup, STDERR_FILENO, options.stderr_mode, allow_capture, err);
  if (!failure) failure = reset_signals(setup);
  if (failure) return Failure{os_error_text(failure)};

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  Started started;
  // glibc reports exec failures of the child (ENOENT, EACCES, ENOEXEC) as the return value.
  failure = ::posix_spawnp(&started.pid, args[0], &setup.actions, &setup.attributes, args.data(), environ);
  if (failure) return Failure{os_error_text(failure)};
  started.stdout_pipe = std::move(out.read);
  started.stderr_pipe = std::move(err.read);
  return started;
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Reads both pipes together until both end, so a child filling one of them never blocks.
void collect(Fd& out, Fd& err, ProcessOutput& output) {
  struct Source {
    Fd* fd;
    std::string* text;
  };
  Source sources[2] = {{&out, &output.stdout_text}, {&err, &output.stderr_text}};
  char buffer[65536];
  while (out.valid() || err.valid()) {
    pollfd fds[2];
    Source* polled[2];
    nfds_t count = 0;
    for (Source& source : sources) {
      if (!source.fd->valid()) continue;
      fds[count] = {.fd = source.fd->get(), .events = POLLIN, .revents = 0};
      polled[count++] = &source;
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        polled[i]->text->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        polled[i]->fd->reset();
      }
    }
  }
}

// Installers are started as the Windows build starts them, through cmd.exe's `start`, and
// programs of the user through explorer.exe; this system has neither, so those two shapes of
// command line are carried out by our own layer.
std::optional<StartRequest> windows_start_request(const std::vector<std::string>& argv) {
  if (auto request = read_windows_start(argv)) return request;
  return read_explorer_start(argv);
}

}  // namespace

Status refuse_nul(const std::vector<std::string>& argv) {
  // The OS reads each argument only up to its first NUL: the rest would be checked by the
  // caller and never seen by the program.
  for (const std::string& arg : argv) {
    if (arg.find('\0') != std::string::npos) return Failure{os_error_text(EINVAL)};
  }
  return ok_status();
}

Result<ProcessOutput> run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (auto refused = refuse_nul(argv); !refused) return refused.failure();
  if (auto request = windows_start_request(argv)) {
    // The started program has its own console: cmd's own output is empty.
    auto code = carry_out_start(*request, options);
    if (!code) return code.failure();
    return ProcessOutput{.exit_code = code.value()};
  }
  auto started = spawn(argv, options, true);
  if (!started) return started.failure();
  ProcessOutput output;
  collect(started.value().stdout_pipe, started.value().stderr_pipe, output);
  output.exit_code = wait_for_exit(started.value().pid);
  return output;
}

Result<int> run_and_wait(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (auto refused = refuse_nul(argv); !refused) return refused.failure();
  if (auto request = windows_start_request(argv)) return carry_out_start(*request, options);
  auto started = spawn(argv, options, false);
  if (!started) return started.failure();
  return wait_for_exit(started.value().pid);
}

Status start_detached(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (auto refused = refuse_nul(argv); !refused) return refused.failure();
  if (auto request = windows_start_request(argv)) {
    // Nobody waits for a detached cmd, so nobody waits for what it starts either.
    request->wait = false;
    auto started = carry_out_start(*request, options);
    if (!started) return started.failure();
    return ok_status();
  }
  auto started = spawn(argv, options, false);
  if (!started) return started.failure();
  pid_t pid = started.value().pid;
  try {
    // A reaper per child: waitpid blocks only this thread, and the child leaves no zombie.
    std::thread([pid] { wait_for_exit(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child runs all the same and is reaped when the shell exits.
  }
  return ok_status();
}

}  // namespace vemra::platform
