#include <gtest/gtest.h>

#include "src/shell/script_string.h"
#include "src/shell/start_address.h"
#include "src/shell/window_title.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

const std::string kPanel = build::PANEL_URL;
const std::string kHost = build::PLATFORM_ORIGIN + std::string_view("https://").size();

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(StartAddress, AcceptsOnlyHttpsOnThePanelHost) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::string typed_upper = "https://" + upper(kHost) + "/app/sundrel?x=1";
  const std::string scheme_upper = "HTTPS://" + kHost + "/other";
  const Case cases[] = {
      {{"shell"}, kPanel},
      {{"shell", "not an address"}, kPanel},
      {{"shell", ""}, kPanel},
      {{"shell", "https://elsewhere.example/app/sundrel"}, kPanel},
      {{"shell", "http://" + kHost + "/x"}, kPanel},
      {{"shell", "https://sub." + kHost + "/x"}, kPanel},
      {{"shell", typed_upper}, typed_upper},  // kept exactly as typed
      {{"shell", scheme_upper}, scheme_upper},
      {{"shell", "https://" + kHost + ":8443/x"}, "https://" + kHost + ":8443/x"},  // port is free
      {{"shell", "https://elsewhere.example/", "https://" + kHost + "/x"}, kPanel},  // only argument 1
      {{"shell", "--vemra-signin-statex"}, kPanel},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_start_address(c.args, kPanel), c.expected) << c.args.back();
}

TEST(WindowTitle, PersianLanguageGivesPersianTitle) {
  EXPECT_EQ(window_title_for(0x0429), "سوندرل");
  EXPECT_EQ(window_title_for(0x0029), "سوندرل");
  EXPECT_EQ(window_title_for(0x0409), "Sundrel");
  EXPECT_EQ(window_title_for(0x0401), "Sundrel");
  EXPECT_EQ(window_title_for(0), "Sundrel");
}

TEST(ScriptString, EscapesAsTheInitScriptNeeds) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"fa", "\"fa\""},
      {"https://h/a?b=1&c=\"2\"", "\"https://h/a?b=1&c=\\\"2\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"t\tr\rn\n", "\"t\\tr\\rn\\n\""},
      {std::string("nul\0x", 5), "\"nul\\0x\""},
      {std::string("nul\0" "1", 5), "\"nul\\u{0}1\""},  // never a legacy octal escape
      {"\x01\x1f\x7f", "\"\\u{1}\\u{1f}\\u{7f}\""},
      {"a\u200Cb", "\"a\\u{200c}b\""},           // format character
      {"e\u0301", "\"e\\u{301}\""},              // combining acute accent
      {"\u00A0\u2028", "\"\\u{a0}\\u{2028}\""},  // separators other than the space
      {"soft\u00ADhyphen\uFEFF", "\"soft\\u{ad}hyphen\\u{feff}\""},  // format characters
      {"\uE000\U000F0000", "\"\\u{e000}\\u{f0000}\""},        // private use
      {"\u0378\U000E0001", "\"\\u{378}\\u{e0001}\""},         // unassigned, a tag
      {"سوندرل 📡", "\"سوندرل 📡\""},
      {"'single'", "\"'single'\""},
      {"bad\xff", "\"bad\\u{fffd}\""},
  };
  for (const auto& c : cases) EXPECT_EQ(script_string(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace vemra::shell
