#include "shared-signin/state_folder.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared-signin/private_folder.h"

namespace vemra::shared_signin {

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
