#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/memory/memory_app.h"
#include "src/commands/command_args.h"
#include "src/commands/panel_host.h"
#include "src/shell/gate_commands.h"
#include "src/shell/router.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

using nlohmann::json;
using platform::memory::MemoryApp;
using platform::memory::MemoryWindow;

// Collects the one answer of a call.
struct Answer {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<platform::CommandResult> results;
  platform::Responder responder() {
    return platform::Responder([this](platform::CommandResult r) {
      std::lock_guard lock(mutex);
      results.push_back(std::move(r));
      cv.notify_all();
    });
  }
  platform::CommandResult wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return !results.empty(); });
    return results.front();
  }
};

platform::InvokeCall make_call(std::string command, json args = json::object()) {
  platform::InvokeCall call;
  call.command = std::move(command);
  call.args = std::move(args);
  return call;
}

TEST(CommandArgs, ReadsAndRefusesAsPromised) {
  auto call = make_call("tts_speak", {{"text", "hi"}, {"lang", nullptr}, {"rate", 1.5}, {"n", 3}});
  EXPECT_EQ(commands::text_arg(call, "text").value(), "hi");
  EXPECT_FALSE(commands::optional_text_arg(call, "lang").value().has_value());
  EXPECT_FALSE(commands::optional_text_arg(call, "absent").value().has_value());
  EXPECT_FLOAT_EQ(*commands::rate_arg(call, "rate").value(), 1.5f);
  EXPECT_EQ(*commands::optional_count_arg(call, "n").value(), 3u);

  struct Refusal {
    json args;
    const char* key;
    int reader;  // 0 text, 1 optional text, 2 count, 3 rate, 4 number
    std::string error;
  };
  const Refusal refusals[] = {
      {json::object(), "text", 0, "command tts_speak is missing the argument `text`"},
      {{{"text", 5}}, "text", 0, "invalid argument `text` for command tts_speak: expected a string"},
      {{{"text", nullptr}}, "text", 0, "invalid argument `text` for command tts_speak: expected a string"},
      {{{"lang", true}}, "lang", 1, "invalid argument `lang` for command tts_speak: expected a string or null"},
      {{{"total", -1}}, "total", 2,
       "invalid argument `total` for command tts_speak: expected a non-negative whole number or null"},
      {{{"total", 1.5}}, "total", 2,
       "invalid argument `total` for command tts_speak: expected a non-negative whole number or null"},
      {{{"rate", "1"}}, "rate", 3, "invalid argument `rate` for command tts_speak: expected a number or null"},
      {{{"width", "800"}}, "width", 4, "invalid argument `width` for command tts_speak: expected a number or null"},
  };
  for (const auto& r : refusals) {
    auto c = make_call("tts_speak", r.args);
    std::string error;
    switch (r.reader) {
      case 0: error = commands::text_arg(c, r.key).error(); break;
      case 1: error = commands::optional_text_arg(c, r.key).error(); break;
      case 2: error = commands::optional_count_arg(c, r.key).error(); break;
      case 3: error = commands::rate_arg(c, r.key).error(); break;
      default: error = commands::optional_number_arg(c, r.key).error(); break;
    }
    EXPECT_EQ(error, r.error) << r.args.dump();
  }
  auto count = make_call("vemra_update_begin", {{"total", nullptr}});
  EXPECT_FALSE(commands::optional_count_arg(count, "total").value().has_value());
  EXPECT_EQ(*commands::optional_count_arg(make_call("x", {{"total", 0}}), "total").value(), 0u);

  auto bytes = make_call("vemra_update_chunk", json());
  bytes.body = "raw";
  EXPECT_EQ(commands::text_arg(bytes, "data").error(),
            "command vemra_update_chunk expected the argument `data` but the page sent raw bytes");
  EXPECT_FALSE(commands::optional_text_arg(bytes, "kind"));
}

TEST(CommandArgs, CallingWindowMustBeTheSoleWebView) {
  auto call = make_call("vemra_app_ready");
  EXPECT_FALSE(commands::calling_window(call));
  MemoryApp app(context::build_app_context(context::embedded_assets()));
  call.window = app.build_window({.label = "main", .url = "https://x/"}).value();
  EXPECT_TRUE(commands::calling_window(call));
  call.sole_webview = false;
  EXPECT_EQ(commands::calling_window(call).error(), "command vemra_app_ready needs the calling web view to be its window's only one");
}

TEST(Router, AnswersOnlyExactNames) {
  for (const char* name : {"vemra_app_readY", "VEMRA_APP_READY", "vemra_app_ready ", "vemra_app_read", "",
                           "ferlu_devtools", "ferlu_private_window", "ferlu_set_options", "core:app|name"}) {
    Answer answer;
    auto call = make_call(name);
    call.responder = answer.responder();
    EXPECT_FALSE(dispatch_command(call)) << name;
    EXPECT_TRUE(answer.results.empty());
  }
}

TEST(Router, GateCommandsFollowTheOwnPage) {
  const std::string panel = build::PANEL_URL;
  const std::string host = std::string(build::PLATFORM_ORIGIN).substr(8);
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
      Answer answer;
      auto call = make_call(command);
      call.window = window;
      call.responder = answer.responder();
      ASSERT_TRUE(dispatch_command(call));
      auto result = answer.wait();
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
