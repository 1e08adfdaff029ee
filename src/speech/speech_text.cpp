/*
 * Builds spd-say's argument list from the page's values, each value an element of its own, and
 * starts no process.
 */
#include "src/speech/speech_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vemra::speech {

std::string rate_text(std::optional<float> rate) {
  float r = std::min(std::max(rate.value_or(1.0f), 0.1f), 2.0f);
  // 1.25 gives "25", 0.1 gives "-90", and 5 is first clamped to 2 and gives "100".
  float scaled = (r - 1.0f) * 100.0f;
  auto value = static_cast<std::int32_t>(std::round(scaled));  // half away from zero
  return std::to_string(std::min(std::max(value, -100), 100));
}

std::optional<std::string> language_code(const std::optional<std::string>& lang) {
  if (!lang) return std::nullopt;
  // "en-US" gives "en". With no separator the search returns npos, and substr then keeps the whole
  // text.
  return lang->substr(0, lang->find_first_of("-_"));
}

std::vector<std::string> speak_arguments(const std::string& text, const std::optional<std::string>& lang,
                                         std::optional<float> rate) {
  std::vector<std::string> args = {"-r", rate_text(rate)};
  if (auto language = language_code(lang)) args.insert(args.end(), {"-l", *language});
  // The page's text is never read as options, whatever it begins with.
  args.insert(args.end(), {"--", text});
  return args;
}

}  // namespace vemra::speech
