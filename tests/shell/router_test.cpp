#include <gtest/gtest.h>

#include "platform/memory/memory_app.h"
#include "src/commands/panel_host.h"
#include "src/shell/gate_commands.h"
#include "src/shell/router.h"
#include "tests/support/pending_call.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

using nlohmann::json;
using platform::memory::MemoryApp;
using platform::memory::MemoryWindow;

platform::InvokeCall make_call(std::string command, json args = json::object()) {
  platform::InvokeCall call;
  call.command = std::move(command);
  call.args = std::move(args);
  return call;
}

TEST(Router, AnswersOnlyExactNames) {
  for (const char* name : {"vemra_app_readY", "VEMRA_APP_READY", "vemra_app_ready ", "vemra_app_read", "",
                           "ferlu_devtools", "ferlu_private_window", "ferlu_set_options", "core:app|name"}) {
    auto call = make_call(name);
    test_support::PendingCall pending(call);
    EXPECT_FALSE(dispatch_command(call)) << name;
    EXPECT_EQ(pending.answer_count(), 0u);
  }
}

TEST(Router, GateCommandsFollowTheOwnPage) {
  const std::string panel = build::PANEL_URL;
  const std::string host = std::string(build::APP_HOST);
  struct Case {
    std::string label, url;
    bool own;
  };
  const Case cases[] = {
      {"main", panel, true},
      {"main", "https://" + host + ":8443/other/path?q#f", true},  // only scheme, host and label count
      {"main", "HTTPS://" + host + "/", true},
      {"main", "http://" + host + "/app/sundrel", false},
      {"main", "https://other." + host + "/", false},
      {"main", "vemrashell://localhost/index.html", false},
      {"vemra-game", panel, false},
      {"vemra-battle-1", panel, false},
      {"Main", panel, false},
  };
  for (const auto& c : cases) {
    MemoryApp app(context::build_app_context(context::embedded_assets()));
    auto window = app.build_window({.label = c.label, .url = c.url, .visible = false}).value();
    auto memory = app.memory_window(c.label);
    EXPECT_EQ(commands::is_own_page(*window), c.own) << c.label << " " << c.url;
    for (const char* command : {"vemra_app_ready", "vemra_gate_open", "vemra_gate_show"}) {
      auto call = make_call(command);
      call.window = window;
      test_support::PendingCall pending(call);
      ASSERT_TRUE(dispatch_command(call));
      auto result = pending.wait();
      if (c.own) {
        EXPECT_TRUE(result.ok()) << command;
        EXPECT_EQ(result.value(), json(nullptr));
      } else {
        EXPECT_EQ(result.error(), command == std::string("vemra_app_ready") ? "ready: not the application's own page"
                                                                           : "gate: not the application's own page");
      }
    }
    EXPECT_EQ(memory->snapshot().visible, c.own) << "only the own page's gate shows the window";
  }
}

TEST(Router, GateReportsAFailedShowAndAGoneWindow) {
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  auto window = app.build_window({.label = "main", .url = build::PANEL_URL, .visible = false}).value();
  app.memory_window("main")->fail("show", "the window cannot be shown");
  EXPECT_EQ(vemra_gate_open(*window).error(), "the window cannot be shown");
  app.memory_window("main")->fail("current_url", "the window is gone");
  EXPECT_EQ(vemra_app_ready(*window).error(), "ready: not the application's own page");
}

}  // namespace
}  // namespace vemra::shell
