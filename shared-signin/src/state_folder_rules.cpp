#include "shared-signin/state_folder.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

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

}  // namespace vemra::shared_signin
