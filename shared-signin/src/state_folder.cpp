#include "shared-signin/state_folder.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared-signin/private_folder.h"
#include "text.h"

namespace vemra::shared_signin {
namespace {

const char* env_value(const char* name) {
  const char* value = std::getenv(name);
  return (value && *value) ? value : nullptr;
}

std::filesystem::path temp_folder() {
  std::error_code ec;
  auto path = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : path;
}

}  // namespace

std::string signin_dir_name(std::optional<std::string_view> home) {
  // The low half of 64-bit FNV-1a: the same digits in every program.
  std::uint32_t h = 0x84222325u;
  if (home && valid_utf8(*home)) {
    for (const char c : *home) h = (h ^ static_cast<unsigned char>(c)) * 0x1B3u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "vemra-signin-";
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(h >> shift) & 0xF];
  return name;
}

std::filesystem::path signin_dir() {
  if (const char* chosen = env_value("VEMRA_SIGNIN_DIR")) return without_trailing_separators(chosen);
  const char* runtime = env_value("XDG_RUNTIME_DIR");
  const std::filesystem::path base = runtime ? std::filesystem::path(runtime) : temp_folder();
  const char* home = std::getenv("HOME");
  return base / signin_dir_name(home ? std::optional<std::string_view>(home) : std::nullopt);
}

std::int64_t parse_signed_out_at(std::string_view text) {
  if (!valid_utf8(text)) return 0;
  std::string_view digits = trim_white_space(text);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
  }
  // Parse the magnitude unsigned so that the int64 minimum is reachable.
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  constexpr std::uint64_t kMax = std::uint64_t(INT64_MAX);
  if (negative) return magnitude > kMax + 1 ? 0 : static_cast<std::int64_t>(0 - magnitude);
  return magnitude > kMax ? 0 : static_cast<std::int64_t>(magnitude);
}

std::int64_t read_signed_out_at(const std::filesystem::path& folder) {
  auto opened = open_private_folder(folder, FolderMode::OpenOnly);
  if (!opened) return 0;
  // Non-blocking and no links: a FIFO or a device in the stamp's place must not hang or flood the reader.
  const int fd = ::openat(opened.value().fd(), "signed-out-at", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  // One byte more than a stamp may take tells a longer file from a full one.
  char buffer[kMaxStampBytes + 1];
  std::size_t size = 0;
  while (size < sizeof buffer) {
    const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return 0;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (size > kMaxStampBytes) return 0;
  return parse_signed_out_at(std::string_view(buffer, size));
}

void write_signed_out_at(const std::filesystem::path& folder, std::int64_t stamp) {
  auto opened = open_private_folder(folder, FolderMode::Create);
  if (!opened) return;
  const int fd = ::openat(opened.value().fd(), "signed-out-at",
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Truncated only once it is known to be a plain file.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return;
  }
  const std::string text = std::to_string(stamp);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace vemra::shared_signin
