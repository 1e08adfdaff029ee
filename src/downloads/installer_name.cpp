#include "src/downloads/installer_name.h"

namespace vemra::downloads {

namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

platform::Result<std::string> check_installer_name(std::string_view filename) {
  std::size_t slash = filename.find_last_of("/\\");
  std::string_view last = slash == std::string_view::npos ? filename : filename.substr(slash + 1);
  std::string name;
  for (char c : last) {
    if (is_name_char(c)) name.push_back(c);
  }
  std::size_t first = name.find_first_not_of('.');
  if (first == std::string::npos) return platform::CommandError{"bad installer name"};
  name = name.substr(first, name.find_last_not_of('.') - first + 1);
  if (name.size() > 128) return platform::CommandError{"bad installer name"};

  std::string lowered(name);
  for (char& c : lowered) c = ascii_lower(c);
  for (std::string_view ending : {".exe", ".msi", ".appimage", ".deb"}) {
    if (lowered.ends_with(ending)) return name;
  }
  return platform::CommandError{"unsupported installer kind"};
}

}  // namespace vemra::downloads
