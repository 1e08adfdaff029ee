#include "src/shell/boot_language.h"

#include <charconv>
#include <cstdint>

namespace vemra::shell {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view last_token(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && is_space(text[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && !is_space(text[begin - 1])) --begin;
  return text.substr(begin, end - begin);
}

std::vector<std::string> publisher_candidates(const context::AppConfig& config) {
  std::vector<std::string> candidates;
  if (config.bundle_publisher) candidates.push_back(*config.bundle_publisher);
  const std::string& id = config.identifier;
  std::size_t first = id.find('.');
  if (first != std::string::npos) {
    std::size_t second = id.find('.', first + 1);
    candidates.push_back(id.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
  }
  return candidates;
}

}  // namespace

std::optional<std::string> parse_installer_language(std::string_view reg_output) {
  std::string_view token = last_token(reg_output);
  if (token.empty()) return std::nullopt;
  if (token.front() == '+') token.remove_prefix(1);
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (token.empty() || ec != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  switch (value & 0x3FF) {
    case 0x29: return "fa";
    case 0x09: return "en";
    case 0x01: return "ar";
    default: return "";
  }
}

std::string boot_language(const context::AppConfig& config, const CaptureOutput& run) {
  const std::string product = config.product_name.value_or("");
  for (const std::string& publisher : publisher_candidates(config)) {
    std::string key = "HKCU\\Software\\" + publisher + "\\" + product;
    auto output = run({"reg", "query", key, "/v", "Installer Language"});
    if (!output) continue;
    if (auto language = parse_installer_language(*output)) return *language;
  }
  return "";
}

}  // namespace vemra::shell
