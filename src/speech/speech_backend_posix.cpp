// Linux speaks through speech-dispatcher's spd-say where `which` finds it.
#include "src/speech/speech_commands.h"

#include "platform/process.h"

namespace vemra::speech {

std::optional<std::string> tts_backend() {
  constexpr const char* kSpdSay = "spd-say";
  auto found = platform::run_and_wait({"which", kSpdSay}, {.stdout_mode = platform::Output::null_device,
                                                           .stderr_mode = platform::Output::null_device});
  if (!found || found.value() != 0) return std::nullopt;
  return std::string(kSpdSay);
}

}  // namespace vemra::speech
