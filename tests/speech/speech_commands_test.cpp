#include "src/speech/speech_commands.h"

#include <gtest/gtest.h>

#include "tests/platform/standin_program.h"
#include "tests/platform/test_folder.h"

namespace vemra::speech {
namespace {

using testing::Invocation;

// A stand-in spd-say first on PATH, recording how it was started. Only a speaking run (not a
// "-C" one) waits for a testing::Hold.
const std::string kSpdSay = R"sh(#!/bin/sh
[ "$1" = "-C" ] && unset STANDIN_HOLD
exec "${0%/*}/recorder" "$@"
)sh";

class SpeechStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_program(bin_ / "recorder", testing::kRecordingProgram);
    testing::write_program(bin_ / "spd-say", kSpdSay);
    ::setenv("STANDIN_RECORD", record().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("STANDIN_RECORD"); }
  std::filesystem::path record() const { return files_ / "record"; }
  std::vector<Invocation> runs() const { return testing::read_invocations(record()); }
  bool wait_for_runs(std::size_t count) const {
    return testing::eventually([&] { return runs().size() >= count; });
  }

  testing::TestFolder bin_;
  testing::TestFolder files_;
  testing::PathFirst path_{bin_.path()};
};

TEST_F(SpeechStandIn, SpeakCancelsThenSpeaksDetached) {
  testing::Hold hold;  // the speaking run stays until released, so it cannot have been waited for
  auto answer = tts_speak("  salaam  ", std::string("fa-IR"), 1.5f);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value(), nullptr);
  ASSERT_TRUE(wait_for_runs(2));
  EXPECT_FALSE(hold.ended());
  auto seen = runs();
  EXPECT_EQ(seen[0].args, (std::vector<std::string>{"-C"}));
  EXPECT_EQ(seen[1].args, (std::vector<std::string>{"-r", "50", "-l", "fa", "--", "  salaam  "}));
  EXPECT_EQ(seen[1].fd1, "/dev/null");
  EXPECT_EQ(seen[1].fd2, "/dev/null");
}

TEST_F(SpeechStandIn, SpeakPassesTheFirst400CharactersUntrimmed) {
  std::string text = " " + std::string(399, 'a') + std::string(600, 'b');
  ASSERT_TRUE(tts_speak(text, std::nullopt, std::nullopt));
  ASSERT_TRUE(wait_for_runs(2));
  EXPECT_EQ(runs()[1].args, (std::vector<std::string>{"-r", "0", "--", " " + std::string(399, 'a')}));
}

TEST_F(SpeechStandIn, BlankTextRunsNothing) {
  auto answer = tts_speak(" \t\n ", std::string("en"), std::nullopt);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), nullptr);
  EXPECT_TRUE(runs().empty());
}

TEST_F(SpeechStandIn, StopCancelsAndWaits) {
  auto answer = tts_stop();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), nullptr);
  auto seen = runs();  // already there: the cancel run was waited for
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].args, (std::vector<std::string>{"-C"}));
}

TEST_F(SpeechStandIn, AvailabilityIsProbedOnce) {
  SpeechProbe probe;
  EXPECT_EQ(tts_available(probe).value(), true);
  EXPECT_TRUE(probe.probed);
  // Gone, and no other spd-say on PATH (the machine may have the real one).
  testing::TestFolder which_only;
  std::filesystem::create_symlink("/usr/bin/which", which_only / "which");
  testing::PathFirst only(which_only.path(), true);
  EXPECT_EQ(tts_available(probe).value(), true);  // kept from the first call
  EXPECT_FALSE(tts_backend().has_value());        // while each speak probes anew
  EXPECT_EQ(tts_speak("hi", std::nullopt, std::nullopt).error(), "no tts backend");
}

// Without spd-say, and without even `which` on PATH, as on a system that has neither.
TEST(SpeechWithoutBackend, SpeakFailsStopAndAvailableDoNothing) {
  testing::TestFolder empty;
  testing::PathFirst only(empty.path(), true);
  EXPECT_FALSE(tts_backend().has_value());
  SpeechProbe probe;
  EXPECT_EQ(tts_available(probe).value(), false);
  EXPECT_EQ(tts_speak("   ", std::nullopt, std::nullopt).error(), "no tts backend");
  EXPECT_EQ(tts_stop().value(), nullptr);
}

TEST(SpeechWithoutBackend, WhichFindsNoSpdSay) {
  testing::TestFolder bin;
  std::filesystem::create_symlink("/usr/bin/which", bin / "which");
  testing::PathFirst only(bin.path(), true);
  EXPECT_FALSE(tts_backend().has_value());
}

}  // namespace
}  // namespace vemra::speech
