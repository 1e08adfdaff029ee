// Windows has no speech backend: the commands say so and start nothing, even with a `which` and
// an `spd-say` where the shell would find them.
#include "src/speech/speech_commands.h"

#include <gtest/gtest.h>

#include "platform/process.h"
#include "tests/platform/standin_record_win32.h"

namespace vemra::speech {
namespace {

TEST(SpeechOnWindows, NoBackendAndNothingStarts) {
  testing::StandinRecord record;
  SpeechProbe probe;
  EXPECT_FALSE(tts_backend().has_value());
  EXPECT_EQ(tts_available(probe).value(), false);
  EXPECT_TRUE(probe.probed);
  EXPECT_EQ(tts_speak("salaam", std::string("fa-IR"), 1.0f).error(), "no tts backend");
  EXPECT_EQ(tts_speak("   ", std::nullopt, std::nullopt).error(), "no tts backend");
  EXPECT_EQ(tts_stop().value(), nullptr);
  EXPECT_EQ(tts_available(probe).value(), false);
  EXPECT_TRUE(record.runs().empty());

  // The stand-ins are there and would have been found.
  ASSERT_EQ(platform::run_and_wait({"which", "spd-say"}, {}).value(), 0);
  ASSERT_EQ(record.runs().size(), 1u);
  EXPECT_EQ(record.runs()[0].program, "which");
}

}  // namespace
}  // namespace vemra::speech
