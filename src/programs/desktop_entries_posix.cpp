#include "src/programs/desktop_entries.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "src/commands/unicode_text.h"
#include "src/programs/maker_name.h"

namespace vemra::programs {
namespace fs = std::filesystem;
namespace {

constexpr const char* kGroup = "Desktop Entry";
// A desktop entry is a few kilobytes; anything much larger is not one.
constexpr off_t kMaxEntrySize = 1 << 20;

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The file's text, read only when it is a regular file of a sane size (never a pipe that
// would block the query).
std::optional<std::string> read_entry_file(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxEntrySize) return std::nullopt;
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

std::string key_text(GKeyFile* entry, const char* key) {
  gchar* value = g_key_file_get_string(entry, kGroup, key, nullptr);
  std::string text = value ? value : "";
  g_free(value);
  return text;
}

// The folder of the program that Exec starts, when Exec names it by an absolute path.
std::string program_folder(const std::string& exec) {
  gchar** argv = nullptr;
  if (exec.empty() || !g_shell_parse_argv(exec.c_str(), nullptr, &argv, nullptr)) return "";
  std::string program = argv[0] ? argv[0] : "";
  g_strfreev(argv);
  if (!program.starts_with('/')) return "";
  return fs::path(program).parent_path().string();
}

}  // namespace

std::optional<nlohmann::json> read_desktop_entry(std::string_view text, const std::string& id) {
  std::unique_ptr<GKeyFile, void (*)(GKeyFile*)> entry(g_key_file_new(), g_key_file_free);
  if (!g_key_file_load_from_data(entry.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  if (key_text(entry.get(), "Type") != "Application") return std::nullopt;
  if (g_key_file_get_boolean(entry.get(), kGroup, "Hidden", nullptr)) return std::nullopt;
  std::string name = key_text(entry.get(), "Name");
  if (!names_the_maker(name) && !names_the_maker(id)) return std::nullopt;
  std::string location = key_text(entry.get(), "Path");
  if (location.empty()) location = program_folder(key_text(entry.get(), "Exec"));
  // A file name need not be UTF-8; the answer must be.
  return nlohmann::json{{"key", commands::lossy_utf8(id)},
                        {"name", name},
                        {"version", key_text(entry.get(), "X-AppImage-Version")},
                        {"location", location},
                        {"icon", key_text(entry.get(), "Icon")}};
}

namespace {

// The desktop entries below one root with their ids, in id order.
std::vector<std::pair<std::string, fs::path>> entries_of(const fs::path& root) {
  std::vector<std::pair<std::string, fs::path>> found;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.extension() != ".desktop") continue;
    std::string id = file.lexically_relative(root).string();
    std::replace(id.begin(), id.end(), '/', '-');
    found.emplace_back(std::move(id), file);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::vector<fs::path> desktop_entry_roots() {
  std::vector<fs::path> roots;
  std::string dirs = env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  std::string home = env_or("XDG_DATA_HOME", env_or("HOME", "") + "/.local/share");
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = std::min(dirs.find(':', start), dirs.size());
    std::string dir = dirs.substr(start, end - start);
    if (dir.starts_with('/')) roots.push_back(fs::path(dir) / "applications");
    start = end + 1;
  }
  if (home.starts_with('/')) roots.push_back(fs::path(home) / "applications");
  return roots;
}

nlohmann::json list_desktop_entry_apps(const std::vector<fs::path>& roots) {
  nlohmann::json list = nlohmann::json::array();
  for (const fs::path& root : roots) {
    for (const auto& [id, file] : entries_of(root)) {
      auto text = read_entry_file(file);
      if (!text) continue;
      if (auto app = read_desktop_entry(*text, id)) list.push_back(std::move(*app));
    }
  }
  return list;
}

}  // namespace vemra::programs
