#include "platform/os.h"

#include "platform/os_error.h"

#include <glib.h>
#include <gdk/gdk.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace vemra::platform {
namespace {

struct LanguageEntry {
  std::string_view code;
  std::uint16_t primary;
};

// Windows primary language ids of the ISO 639-1 codes a desktop locale commonly names.
constexpr LanguageEntry kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c},
    {"he", 0x0d}, {"hu", 0x0e}, {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1a}, {"sr", 0x1a}, {"bs", 0x1a},
    {"sk", 0x1b}, {"sq", 0x1c}, {"sv", 0x1d}, {"th", 0x1e}, {"tr", 0x1f}, {"ur", 0x20},
    {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29}, {"vi", 0x2a}, {"hy", 0x2b}, {"az", 0x2c},
    {"eu", 0x2d}, {"mk", 0x2f}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39},
    {"mt", 0x3a}, {"ga", 0x3c}, {"ms", 0x3e}, {"kk", 0x3f}, {"ky", 0x40}, {"sw", 0x41},
    {"tk", 0x42}, {"uz", 0x43}, {"tt", 0x44}, {"bn", 0x45}, {"pa", 0x46}, {"gu", 0x47},
    {"ta", 0x49}, {"te", 0x4a}, {"kn", 0x4b}, {"ml", 0x4c}, {"mr", 0x4e}, {"mn", 0x50},
    {"cy", 0x52}, {"km", 0x53}, {"lo", 0x54}, {"gl", 0x56}, {"si", 0x5b}, {"am", 0x5e},
    {"ne", 0x61}, {"ps", 0x63}, {"ku", 0x92},
};

constexpr std::uint16_t kSublangDefault = 0x01 << 10;

}  // namespace

std::uint16_t windows_language_id(std::string_view locale) {
  // "ll_CC.codeset@modifier": only the language code counts.
  std::size_t end = locale.find_first_of("_.@-");
  std::string_view code = locale.substr(0, end);
  if (code.empty() || code == "C" || code == "POSIX") return kSublangDefault | 0x09;
  std::string lower(code);
  for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
  for (const auto& entry : kLanguages)
    if (entry.code == lower) return kSublangDefault | entry.primary;
  return 0;
}

std::uint16_t user_default_ui_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return windows_language_id(value);
  }
  return windows_language_id("");
}

void set_application_identity(const std::string& identifier) {
  g_set_prgname(identifier.c_str());
  gdk_set_program_class(identifier.c_str());
}

std::filesystem::path temp_dir() {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : dir;
}

Result<std::filesystem::path> current_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Failure{os_error_text(ec.value())};
  return path;
}

void os_random_bytes(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom(out + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace vemra::platform
