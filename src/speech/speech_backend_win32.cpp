// Windows has no speech backend: nothing is probed, so a `which` or an `spd-say` that happens to
// be on the user's PATH is never run.
#include "src/speech/speech_commands.h"

namespace vemra::speech {

std::optional<std::string> tts_backend() { return std::nullopt; }

}  // namespace vemra::speech
