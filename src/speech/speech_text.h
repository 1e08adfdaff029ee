// What tts_speak hands to spd-say: the rate, the language and the text after "--".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::speech {

// The most text spoken, in Unicode characters.
inline constexpr std::size_t kMaxSpokenCharacters = 400;

// spd-say's rate, -100..100 as decimal text: `rate` (1 when absent) clamped to 0.1..2, then
// (r - 1) x 100 in 32-bit floats, rounded half away from zero.
std::string rate_text(std::optional<float> rate);

// The language part of `lang`, before the first '-' or '_'; none when no `lang` was given.
std::optional<std::string> language_code(const std::optional<std::string>& lang);

// spd-say's arguments after the program name: "-r" <rate> ["-l" <language>] "--" <text>.
std::vector<std::string> speak_arguments(const std::string& text, const std::optional<std::string>& lang,
                                         std::optional<float> rate);

}  // namespace vemra::speech
