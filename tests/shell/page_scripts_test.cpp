#include "src/shell/page_scripts.h"

#include <gtest/gtest.h>

#include "src/shell/setup_shell.h"
#include "src/shell/window_commands.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

TEST(PageScripts, TheThreeScriptsInTheirOrderWithTheDomainWrittenIn) {
  const std::string& scripts = page_scripts();
  auto speech = scripts.find("__VEMRA_DESKTOP_BRIDGE_INSTALLED__");
  auto guard = scripts.find("__VM_SCOPE_GUARD__");
  auto installer = scripts.find("vemraSibrelReply");
  ASSERT_NE(speech, std::string::npos);
  ASSERT_NE(guard, std::string::npos);
  ASSERT_NE(installer, std::string::npos);
  EXPECT_LT(speech, guard);
  EXPECT_LT(guard, installer);
  EXPECT_EQ(scripts.find("__VEMRA_PLATFORM_DOMAIN__"), std::string::npos);
  const std::string domain = std::string("var PLATFORM_DOMAIN = \"") + build::PLATFORM_DOMAIN + "\";";
  auto first = scripts.find(domain);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(scripts.find(domain, first + 1), std::string::npos);  // the speech and installer bridges
}

TEST(PageScripts, EveryWindowGetsThemAfterItsGlobals) {
  EXPECT_TRUE(main_init_script("https://h/s", "fa").ends_with(";\n" + page_scripts()));
  EXPECT_TRUE(opened_window_init_script(build::PANEL_URL).ends_with(";\n" + page_scripts()));
}

}  // namespace
}  // namespace vemra::shell
