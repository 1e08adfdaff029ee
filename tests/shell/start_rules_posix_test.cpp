// The start-up rules that read the process's environment: the locale and the web engine's switches.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os.h"
#include "src/shell/webkit_switches.h"
#include "src/shell/window_title.h"

namespace vemra::shell {
namespace {

TEST(WindowTitle, FollowsTheLocaleEnvironment) {
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "fa_IR.UTF-8", 1);
  EXPECT_EQ(window_title(), "سوندرل");
  setenv("LC_MESSAGES", "en_US.UTF-8", 1);
  EXPECT_EQ(window_title(), "Sundrel");
  setenv("LC_ALL", "fa_IR", 1);
  EXPECT_EQ(window_title(), "سوندرل");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  EXPECT_EQ(window_title(), "Sundrel");
}

TEST(WindowsLanguageId, MapsLocaleNames) {
  struct Case {
    const char* locale;
    std::uint16_t id;
  };
  const Case cases[] = {{"fa_IR.UTF-8", 0x0429}, {"fa", 0x0429}, {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0409},
                        {"ar_EG.UTF-8", 0x0401}, {"de_DE@euro", 0x0407}, {"C", 0x0409}, {"POSIX", 0x0409},
                        {"C.UTF-8", 0x0409}, {"", 0x0409}, {"xx_YY", 0}, {"FA_ir", 0x0429}};
  for (const auto& c : cases) EXPECT_EQ(platform::windows_language_id(c.locale), c.id) << c.locale;
}

TEST(WebkitSwitches, SetOnlyWhereUnset) {
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "", 1);
  apply_webkit_switches();
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "");  // empty counts as set
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
  unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  apply_webkit_switches();
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "1");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE"), "1");
}

}  // namespace
}  // namespace vemra::shell
