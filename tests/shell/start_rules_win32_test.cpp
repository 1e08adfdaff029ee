// The window title by the system's interface language. Wine takes that language from the Unix
// locale a program starts under, so ctest runs this under LC_ALL=fa_IR.UTF-8 and en_US.UTF-8,
// naming the language it chose in VEMRA_TEST_LANGUAGE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/os.h"
#include "src/shell/window_title.h"

namespace vemra::shell {
namespace {

TEST(WindowTitle, FollowsTheSystemInterfaceLanguage) {
  const char* language = std::getenv("VEMRA_TEST_LANGUAGE");
  if (!language) GTEST_SKIP() << "run by ctest under a chosen locale";
  if (std::string(language) == "fa") {
    EXPECT_EQ(platform::user_default_ui_language(), 0x0429);
    EXPECT_EQ(window_title(), "سوندرل");
  } else {
    EXPECT_EQ(platform::user_default_ui_language(), 0x0409);
    EXPECT_EQ(window_title(), "Sundrel");
  }
}

}  // namespace
}  // namespace vemra::shell
