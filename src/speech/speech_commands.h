// The speech commands: native speech output through speech-dispatcher's command-line client.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/invoke.h"
#include "platform/result.h"

namespace vemra::speech {

// "spd-say" when `which` finds it on PATH, else none; none on Windows, which has no speech
// backend.
std::optional<std::string> tts_backend();

// Whether a backend was found, asked once and then kept for the process.
struct SpeechProbe {
  bool probed = false;
  bool available = false;
};

// Answers the cached finding, probing on the first call.
platform::Result<nlohmann::json> tts_available(SpeechProbe& probe);

// Cancels what is being spoken and starts speaking the first 400 characters of `text`, not
// waiting for it; null, or "no tts backend", or the start's OS error text.
platform::Result<nlohmann::json> tts_speak(const std::string& text, const std::optional<std::string>& lang,
                                 std::optional<float> rate);

// Cancels all speech where there is a backend; always null.
platform::Result<nlohmann::json> tts_stop();

// The router's arms; tts_available uses the process-wide probe.
platform::CommandResult run_tts_available(platform::InvokeCall& call);
platform::CommandResult run_tts_speak(platform::InvokeCall& call);
platform::CommandResult run_tts_stop(platform::InvokeCall& call);

}  // namespace vemra::speech
