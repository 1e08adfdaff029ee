#include <gtest/gtest.h>

#include "platform/memory/memory_app.h"
#include "src/shell/window_commands.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

using nlohmann::json;
using platform::memory::MemoryApp;

const std::string kHost = std::string(build::APP_HOST);

class WindowCommands : public ::testing::Test {
 protected:
  WindowCommands() : app_(context::build_app_context(context::embedded_assets())) {
    window_ = app_.build_window({.label = "main", .url = build::PANEL_URL, .maximized = true}).value();
  }
  platform::memory::MemoryWindow& memory() { return *app_.memory_window("main"); }

  MemoryApp app_;
  platform::WindowHandle window_;
};

TEST(WindowRules, SizeClampsLowerBoundFirst) {
  EXPECT_EQ(clamp_size(std::nullopt, 1280, 320, 7680), 1280);
  EXPECT_EQ(clamp_size(100, 1280, 320, 7680), 320);
  EXPECT_EQ(clamp_size(99999, 800, 240, 4320), 4320);
  EXPECT_EQ(clamp_size(-5, 800, 240, 4320), 240);
  EXPECT_EQ(clamp_size(1000.5, 800, 240, 4320), 1000.5);
}

TEST(WindowRules, LabelKeepsOnlyAsciiLettersDigitsHyphenUnderscore) {
  struct Case {
    std::optional<std::string> label;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "vemra-game"},
      {"", "vemra-game"},
      {"!!! ...", "vemra-game"},
      {"vemra-battle-1", "vemra-battle-1"},
      {"My Game #2 (beta)_x", "MyGame2beta_x"},
      {std::string(60, 'a'), std::string(48, 'a')},
      {"a b\tc", "abc"},
      {"caf\u00e9-\u0628\u0627\u0632\u06cc", "caf-"},  // accented and Persian letters are dropped
      {"private-", "private-"},
  };
  for (const auto& c : cases) EXPECT_EQ(window_label(c.label), c.expected) << c.label.value_or("(none)");
  EXPECT_EQ(default_window_title(std::nullopt), "ومرا");
  EXPECT_EQ(default_window_title(""), "");
  EXPECT_EQ(default_window_title("Game"), "Game");
}

TEST_F(WindowCommands, SizeLeavesFullScreenAndMaximisedThenResizesAndCentres) {
  ASSERT_TRUE(vemra_window_ctl(*window_, "fullscreen", {}, {}));
  ASSERT_TRUE(vemra_window_ctl(*window_, "size", std::nullopt, std::nullopt));
  auto seen = memory().snapshot();
  EXPECT_FALSE(seen.fullscreen);
  EXPECT_FALSE(seen.maximized);
  EXPECT_EQ(seen.inner_size, (platform::Size{1280, 800}));
  EXPECT_EQ(seen.centred, 1);
  std::vector<std::string> tail(seen.calls.end() - 4, seen.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"unfullscreen", "unmaximize", "set_inner_size", "center"}));

  ASSERT_TRUE(vemra_window_ctl(*window_, "size", 100, 99999));
  EXPECT_EQ(memory().snapshot().inner_size, (platform::Size{320, 4320}));
}

TEST_F(WindowCommands, SizeFailureIsAnsweredAndNotCentred) {
  memory().fail("unmaximize", "cannot unmaximize");  // ignored
  memory().fail("set_inner_size", "cannot resize");
  EXPECT_EQ(vemra_window_ctl(*window_, "size", 800, 600).error(), "cannot resize");
  EXPECT_EQ(memory().snapshot().centred, 0);
}

TEST_F(WindowCommands, EachOpAndItsFailureText) {
  struct Case {
    std::string op, operation;
  };
  const Case cases[] = {{"framed", "framed"}, {"frameless", "frameless"}, {"maximize", "maximize"},
                        {"fullscreen", "fullscreen"}, {"front", "focus"}, {"close", "close"}};
  for (const auto& c : cases) {
    memory().fail(c.operation, "platform says no to " + c.op);
    EXPECT_EQ(vemra_window_ctl(*window_, c.op, {}, {}).error(), "platform says no to " + c.op);
    memory().fail(c.operation, "");
  }
  memory().fail("show", "ignored");
  EXPECT_TRUE(vemra_window_ctl(*window_, "front", {}, {}));
  EXPECT_TRUE(vemra_window_ctl(*window_, "frameless", {}, {}));
  EXPECT_FALSE(memory().snapshot().decorated);
  for (const char* op : {"Size", "minimize", "", "size "})
    EXPECT_EQ(vemra_window_ctl(*window_, op, {}, {}).error(), "vemra_window_ctl: unknown op") << op;
  auto main = app_.memory_window("main");
  EXPECT_TRUE(vemra_window_ctl(*window_, "close", {}, {}));
  EXPECT_TRUE(main->snapshot().closed);
  EXPECT_FALSE(app_.window("main"));
}

TEST_F(WindowCommands, OpenWindowChecksTheAddress) {
  struct Case {
    std::string url, error;
  };
  const Case cases[] = {
      {"not an address", "vemra_open_window: bad address"},
      {"", "vemra_open_window: bad address"},
      {"http://" + kHost + "/app/game", "vemra_open_window: foreign host refused"},
      {"https://elsewhere.example/app/game", "vemra_open_window: foreign host refused"},
      {"https://sub." + kHost + "/", "vemra_open_window: foreign host refused"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vemra_open_window(app_, c.url, {}, {}, "vemra-battle-1", {}).error(), c.error) << c.url;
  EXPECT_EQ(app_.window_labels(), std::vector<std::string>{"main"});
}

TEST_F(WindowCommands, OpenWindowBuildsOnceUnderItsLabel) {
  const std::string url = "https://" + kHost + ":8443/app/game?x=1";
  ASSERT_TRUE(vemra_open_window(app_, url, 200, 200, "vemra-battle-1", std::nullopt));
  auto opened = app_.memory_window("vemra-battle-1");
  ASSERT_TRUE(opened);
  auto seen = opened->snapshot();
  EXPECT_EQ(seen.options.url, url);
  EXPECT_EQ(seen.options.inner_size, (platform::Size{480, 360}));
  EXPECT_EQ(seen.options.title, "ومرا");
  EXPECT_FALSE(seen.options.min_inner_size.has_value());
  EXPECT_TRUE(seen.focused);
  EXPECT_EQ(seen.options.init_script, opened_window_init_script(build::PANEL_URL));
  EXPECT_TRUE(seen.options.init_script.starts_with("window.__VM_PANEL_URL=\"" + std::string(build::PANEL_URL) + "\";\n"));

  // The same label again only brings the open window forward; its page stays.
  ASSERT_TRUE(vemra_open_window(app_, "https://" + kHost + "/other", {}, {}, "vemra-battle-1", "x"));
  auto again = opened->snapshot();
  EXPECT_EQ(again.url, url);
  EXPECT_EQ(std::count(again.calls.begin(), again.calls.end(), "show"), 1);
  EXPECT_EQ(app_.window_labels().size(), 2u);

  ASSERT_TRUE(vemra_open_window(app_, url, 99999, {}, std::nullopt, ""));
  auto game = app_.memory_window("vemra-game")->snapshot();
  EXPECT_EQ(game.options.inner_size, (platform::Size{7680, 800}));
  EXPECT_EQ(game.options.title, "");
}

TEST_F(WindowCommands, OpenWindowPassesBuildFailuresOn) {
  app_.fail_builds("no more windows");
  EXPECT_EQ(vemra_open_window(app_, build::PANEL_URL, {}, {}, "x", {}).error(), "no more windows");
}

TEST(OpenAppWindow, ChecksTheAddressBeforeStartingAnything) {
  EXPECT_EQ(vemra_open_app_window("::").error(), "bad address");
  EXPECT_EQ(vemra_open_app_window("https://elsewhere.example/").error(), "foreign host refused");
  EXPECT_EQ(vemra_open_app_window("http://" + kHost + "/").error(), "foreign host refused");
}

}  // namespace
}  // namespace vemra::shell
