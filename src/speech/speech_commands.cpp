#include "src/speech/speech_commands.h"

#include "platform/process.h"
#include "src/commands/command_args.h"
#include "src/commands/unicode_text.h"
#include "src/speech/speech_text.h"

namespace vemra::speech {
namespace {

const platform::ProcessOptions kQuiet{.stdout_mode = platform::Output::null_device,
                                      .stderr_mode = platform::Output::null_device};

// Cancels all speech. Its outcome is not waited on by anyone: the speak that follows starts either
// way, and a stop has nothing else to answer.
void cancel_speech(const std::string& backend) {
  (void)platform::run_and_wait({backend, "-C"}, platform::ProcessOptions{});
}

}  // namespace

platform::Result<nlohmann::json> tts_available(SpeechProbe& probe) {
  if (!probe.probed) {
    probe.available = tts_backend().has_value();
    probe.probed = true;
  }
  return nlohmann::json(probe.available);
}

platform::Result<nlohmann::json> tts_speak(const std::string& text, const std::optional<std::string>& lang,
                                 std::optional<float> rate) {
  auto backend = tts_backend();
  if (!backend) return platform::CommandError{"no tts backend"};
  const std::string spoken = commands::first_characters(text, kMaxSpokenCharacters);
  if (commands::is_blank(spoken)) return nlohmann::json(nullptr);
  cancel_speech(*backend);
  std::vector<std::string> argv = {*backend};
  for (std::string& arg : speak_arguments(spoken, lang, rate)) argv.push_back(std::move(arg));
  // Speech goes on after the call is answered; the next speak or stop cancels it.
  auto started = platform::start_detached(argv, kQuiet);
  if (!started) return started.failure();
  return nlohmann::json(nullptr);
}

platform::Result<nlohmann::json> tts_stop() {
  if (auto backend = tts_backend()) cancel_speech(*backend);
  return nlohmann::json(nullptr);
}

platform::CommandResult run_tts_available(platform::InvokeCall&) {
  // Only the event-loop thread runs this command, so the probe needs no lock.
  static SpeechProbe probe;
  return tts_available(probe);
}

platform::CommandResult run_tts_speak(platform::InvokeCall& call) {
  VEMRA_ARG(text, commands::text_arg(call, "text"));
  VEMRA_ARG(lang, commands::optional_text_arg(call, "lang"));
  VEMRA_ARG(rate, commands::rate_arg(call, "rate"));
  return tts_speak(text, lang, rate);
}

platform::CommandResult run_tts_stop(platform::InvokeCall&) { return tts_stop(); }

}  // namespace vemra::speech
