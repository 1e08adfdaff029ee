// The installer-name rule answers only its two errors or a name that is safe in a folder of
// its own: 1 to 128 characters of A-Z a-z 0-9 - . _, no dot at either end, a known installer
// ending; the characters of the given name's last component, in order; and cleaning it again
// changes nothing.
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/downloads/installer_name.h"

namespace {

bool allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool is_subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view filename(reinterpret_cast<const char*>(data), size);
  auto name = vemra::downloads::check_installer_name(filename);
  if (!name.ok()) {
    if (name.error() != "bad installer name" && name.error() != "unsupported installer kind") std::abort();
    return 0;
  }
  const std::string& clean = name.value();
  if (clean.empty() || clean.size() > 128 || clean.front() == '.' || clean.back() == '.') std::abort();
  for (char c : clean) {
    if (!allowed(c)) std::abort();
  }
  const std::string lowered = ascii_lower(clean);
  if (!lowered.ends_with(".exe") && !lowered.ends_with(".msi") && !lowered.ends_with(".appimage") &&
      !lowered.ends_with(".deb")) {
    std::abort();
  }
  std::size_t slash = filename.find_last_of("/\\");
  if (!is_subsequence(clean, slash == std::string_view::npos ? filename : filename.substr(slash + 1))) std::abort();
  auto again = vemra::downloads::check_installer_name(clean);
  if (!again.ok() || again.value() != clean) std::abort();
  return 0;
}
