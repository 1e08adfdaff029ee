#include "platform/windows_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os_error.h"

namespace vemra::platform {
namespace {

bool equals_ignoring_ascii_case(const std::string& text, const std::string& lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool ends_with_ignoring_ascii_case(const std::string& text, const std::string& lower_ending) {
  return text.size() >= lower_ending.size() &&
         equals_ignoring_ascii_case(text.substr(text.size() - lower_ending.size()), lower_ending);
}

bool has_native_header(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  ssize_t n;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
  return n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0;
}

}  // namespace

std::optional<StartRequest> read_windows_start(const std::vector<std::string>& argv) {
  if (argv.size() < 5 || argv[0] != "cmd" || argv[1] != "/C" || argv[2] != "start") return std::nullopt;
  StartRequest request{.title = argv[3]};
  std::size_t program = 4;
  if (equals_ignoring_ascii_case(argv[program], "/wait")) {
    request.wait = true;
    ++program;
  }
  if (program >= argv.size()) return std::nullopt;
  request.command.assign(argv.begin() + static_cast<std::ptrdiff_t>(program), argv.end());
  return request;
}

std::optional<StartRequest> read_explorer_start(const std::vector<std::string>& argv) {
  if (argv.size() != 2 || argv[0] != "explorer.exe" || argv[1].empty()) return std::nullopt;
  return StartRequest{.command = {path_argument(argv[1])}};
}

std::string path_argument(const std::string& path) {
  return path.starts_with('/') || path.starts_with("./") ? path : "./" + path;
}

bool hands_to_desktop_opener(const std::vector<std::string>& argv) {
  auto request = read_windows_start(argv);
  if (!request) request = read_explorer_start(argv);
  if (!request || request->command.front().find('/') == std::string::npos) return false;
  auto target = start_target(request->command);
  return target && target.value().front() != request->command.front();
}

Result<std::vector<std::string>> start_target(const std::vector<std::string>& command) {
  if (command.empty()) return Failure{os_error_text(EINVAL)};
  if (auto refused = refuse_nul(command); !refused) return refused.failure();
  const std::string& program = command.front();
  if (program.find('/') == std::string::npos) return command;
  struct stat info;
  if (::stat(program.c_str(), &info) != 0) return Failure{os_error_text(errno)};
  // An AppImage is a program of this system whatever its header; without its execute bit the
  // start itself answers the error.
  if (ends_with_ignoring_ascii_case(program, ".appimage")) return command;
  if (S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0 && has_native_header(program)) return command;
  // A document opens with the program the desktop associates with it, and that takes no
  // switches of ours: the installer's arguments are dropped.
  return std::vector<std::string>{"xdg-open", path_argument(program)};
}

Result<int> carry_out_start(const StartRequest& request, const ProcessOptions& options) {
  auto target = start_target(request.command);
  if (!target) return target.failure();
  if (request.wait) return run_and_wait(target.value(), options);
  auto started = start_detached(target.value(), options);
  if (!started) return started.failure();
  return 0;
}

}  // namespace vemra::platform
