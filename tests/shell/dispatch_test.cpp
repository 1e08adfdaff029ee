#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "platform/call_dispatch.h"
#include "platform/core_facilities.h"
#include "platform/memory/memory_app.h"
#include "src/downloads/download_commands.h"
#include "src/shell/router.h"
#include "vemra/build_config.h"

namespace vemra::platform {
namespace {

using nlohmann::json;
using memory::MemoryApp;

class Dispatch : public ::testing::Test {
 protected:
  Dispatch() : app_(context::build_app_context(context::embedded_assets())) {
    main_ = app_.build_window({.label = "main", .url = build::PANEL_URL, .title = "Sundrel"}).value();
    game_ = app_.build_window({.label = "vemra-game", .url = build::PANEL_URL}).value();
  }

  // Sends one call through the whole dispatch and waits for its answer.
  platform::CommandResult call(const std::string& command, json args = json::object(), WindowHandle window = nullptr,
                     CallOrigin origin = {false, build::PANEL_URL}) {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<platform::CommandResult> answer;
    InvokeCall c;
    c.command = command;
    c.args = std::move(args);
    c.window = window ? window : main_;
    c.origin = std::move(origin);
    c.responder = Responder([&](platform::CommandResult r) {
      std::lock_guard lock(mutex);
      answer.emplace(std::move(r));
      cv.notify_all();
    });
    dispatch_call(app_, shell::dispatch_command, c);
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return answer.has_value(); });
    return *answer;
  }

  MemoryApp app_;
  WindowHandle main_, game_;
};

TEST_F(Dispatch, RefusesBeforeAnythingRuns) {
  EXPECT_EQ(call("vemra_gate_open", {}, game_).error(), "Command vemra_gate_open not allowed by ACL");
  EXPECT_FALSE(app_.memory_window("vemra-game")->snapshot().calls.size() > 0);
  EXPECT_EQ(call("vemra_app_ready", {}, main_, {false, "http://" + std::string(build::PLATFORM_ORIGIN).substr(8)}).error(),
            "Command vemra_app_ready not allowed by ACL");
  EXPECT_EQ(call("core:window|set_title", {{"title", "x"}}).error(), "Command core:window|set_title not allowed by ACL");
  EXPECT_EQ(call("core:app|app_hide").error(), "Command core:app|app_hide not allowed by ACL");
  EXPECT_EQ(call("vemra_unknown").error(), "Command vemra_unknown not allowed by ACL");
}

TEST_F(Dispatch, NotFoundAfterTheCheck) {
  EXPECT_EQ(call("ferlu_devtools").error(), "Command ferlu_devtools not found");
  EXPECT_EQ(call("core:tray|new").error(), "plugin tray not found");
  EXPECT_EQ(call("core:tray|set_tooltip", {}, main_, {true, "vemrashell://localhost/index.html"}).error(),
            "plugin tray not found");
}

TEST_F(Dispatch, AppFacilityAnswersFromTheContext) {
  EXPECT_EQ(call("core:app|name").value(), "Vemra-sundrel");
  EXPECT_EQ(call("core:app|version").value(), "1.0.0");
  EXPECT_EQ(call("core:app|identifier").value(), build::APP_IDENTIFIER);
  EXPECT_EQ(call("core:app|supports_multiple_windows").value(), true);
  EXPECT_TRUE(call("core:app|platform_version").value().is_string());
  EXPECT_TRUE(call("core:app|register_listener", {{"event", "x"}}).ok());
}

TEST_F(Dispatch, EventFacilityKeepsListenersAndEmits) {
  EXPECT_EQ(call("core:event|listen", {{"event", "vemra://x"}, {"handler", 7}}).value(), 7);
  EXPECT_EQ(app_.event_registry().windows_listening("vemra://x"), std::vector<std::string>{"main"});
  EXPECT_TRUE(call("core:event|emit", {{"event", "vemra://x"}, {"payload", {{"a", 1}}}}).ok());
  EXPECT_TRUE(call("core:event|emit_to", {{"target", "main"}, {"event", "e"}, {"payload", 2}}).ok());
  auto emitted = app_.emitted();
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].payload.dump(), "{\"a\":1}");
  EXPECT_EQ(emitted[1].target, "main");
  EXPECT_TRUE(call("core:event|unlisten", {{"event", "vemra://x"}, {"eventId", 7}}).ok());
  EXPECT_TRUE(app_.event_registry().windows_listening("vemra://x").empty());
  EXPECT_FALSE(call("core:event|listen", {{"handler", 1}}).ok());
}

TEST_F(Dispatch, WindowAndWebviewQueriesAnswerForReal) {
  EXPECT_EQ(call("core:window|title").value(), "Sundrel");
  EXPECT_EQ(call("core:window|is_visible").value(), true);
  EXPECT_EQ(call("core:window|get_all_windows").value(), json({"main", "vemra-game"}));
  EXPECT_EQ(call("core:window|inner_size").value(), json({{"width", 0.0}, {"height", 0.0}}));
  EXPECT_EQ(call("core:window|primary_monitor").value()["size"]["width"], 1920);
  EXPECT_EQ(call("core:window|theme").value(), "light");
  EXPECT_EQ(call("core:window|is_maximized").value(), false);
  EXPECT_TRUE(call("core:window|internal_toggle_maximize").ok());
  EXPECT_EQ(call("core:window|is_maximized").value(), true);
  EXPECT_EQ(call("core:window|title", {{"label", "nowhere"}}).error(), "window not found");
  EXPECT_EQ(call("core:webview|get_all_webviews").value()[1]["label"], "vemra-game");
}

TEST_F(Dispatch, PathFacility) {
  EXPECT_EQ(call("core:path|join", {{"paths", {"/a", "b/../c", "d"}}}).value(), "/a/c/d");
  EXPECT_EQ(call("core:path|normalize", {{"path", "/a/./b//c/"}}).value(), "/a/b/c");
  EXPECT_EQ(call("core:path|basename", {{"path", "/a/b/file.txt"}, {"ext", ".txt"}}).value(), "file");
  EXPECT_EQ(call("core:path|dirname", {{"path", "/a/b/file.txt"}}).value(), "/a/b");
  EXPECT_EQ(call("core:path|extname", {{"path", "/a/b/file.tar.gz"}}).value(), "gz");
  EXPECT_EQ(call("core:path|is_absolute", {{"path", "rel/x"}}).value(), false);
  EXPECT_TRUE(call("core:path|resolve_directory", {{"directory", "app_data"}}).value().get<std::string>().ends_with(
      build::APP_IDENTIFIER));
  EXPECT_FALSE(call("core:path|resolve_directory", {{"directory", "nowhere"}}).ok());
  EXPECT_FALSE(call("core:path|join", {{"paths", "not a list"}}).ok());
}

TEST_F(Dispatch, DownloadCommandsReachTheirSlots) {
  EXPECT_EQ(call("vemra_update_begin", {{"filename", "a.exe"}}).error(),
            "state not managed for field `slot` on command vemra_update_begin");
  downloads::register_download_slots(app_);
  EXPECT_EQ(call("vemra_update_begin", {{"filename", "a.exe"}, {"total", -1}}).error(),
            "invalid argument `total` for command vemra_update_begin: expected a non-negative whole number or null");
  auto path = call("vemra_update_begin", {{"filename", "Vemra Test Setup.exe"}, {"total", 2}});
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_TRUE(path.value().get<std::string>().ends_with("/vemra-update/VemraTestSetup.exe"));
  EXPECT_EQ(call("vemra_update_chunk", {{"data", "QQ"}}).value(), 1);
  auto emitted = app_.emitted();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].event, "vemra://update-progress");
  EXPECT_EQ(emitted[0].payload.dump(), R"({"received":1,"total":2,"percent":50})");
  EXPECT_EQ(call("vemra_update_install").error(), "size mismatch");

  EXPECT_EQ(call("vemra_sibrel_chunk", {{"data", "QQ"}}).error(), "no download in progress");
  EXPECT_EQ(call("vemra_sibrel_install", {{"kind", nullptr}}).error(), "no download in progress");
  EXPECT_EQ(call("vemra_sibrel_install", {{"kind", 3}}).error(),
            "invalid argument `kind` for command vemra_sibrel_install: expected a string or null");
  EXPECT_TRUE(call("vemra_sibrel_begin", {{"filename", "tool.msi"}}).ok());
  EXPECT_EQ(call("vemra_sibrel_cancel").value(), json(nullptr));
  EXPECT_EQ(app_.emitted().size(), 1u) << "the add-on slot sends no events";
  std::filesystem::remove(path.value().get<std::string>());
}

TEST_F(Dispatch, GrantedFacilitiesThatAreNotOfferedSaySo) {
  EXPECT_EQ(call("core:menu|new").error(), "menu.new is not offered by this shell");
  EXPECT_EQ(call("core:image|from_bytes").error(), "image.from_bytes is not offered by this shell");
  EXPECT_EQ(call("core:resources|close").error(), "resources.close is not offered by this shell");
}

TEST_F(Dispatch, TheCallingDocumentsOriginDecides) {
  const std::string frame = std::string(build::PLATFORM_ORIGIN) + "/e2e/frame.html";
  // A sandboxed frame of the panel's own host: its address is the host's, its origin opaque.
  EXPECT_EQ(call("core:app|name", {}, main_, {.url = frame, .origin = "null"}).error(),
            "Command core:app|name not allowed by ACL");
  EXPECT_EQ(call("core:app|name", {}, main_, {.url = "about:srcdoc", .origin = build::PLATFORM_ORIGIN}).value(),
            "Vemra-sundrel");
  EXPECT_EQ(call("core:app|name", {}, main_, {.url = frame, .origin = "https://elsewhere.example"}).error(),
            "Command core:app|name not allowed by ACL");
}

TEST_F(Dispatch, DataChannelsAreKnownByNone) {
  EXPECT_EQ(registered_core_facilities().back(), "channel");
  EXPECT_EQ(call("core:channel|fetch", {{"id", 7}}).error(), "data channel 7 not found");
  EXPECT_EQ(call("core:channel|fetch", {{"id", "x"}}, main_, {.url = "https://elsewhere.example/"}).error(),
            "data channel x not found");
  EXPECT_EQ(call("core:channel|fetch").error(), "invalid argument `id` for command core:channel|fetch");
}

}  // namespace
}  // namespace vemra::platform
