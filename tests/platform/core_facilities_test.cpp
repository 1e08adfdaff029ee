// The core facilities behind the call dispatch, against the in-memory backend.
#include <gtest/gtest.h>

#include "tests/platform/core_facilities_fixture.h"
#include "vemra/build_config.h"

namespace vemra::platform {
namespace {

using nlohmann::json;

TEST_F(CoreFacilities, NotFoundAfterTheCheck) {
  EXPECT_EQ(call("ferlu_devtools").error(), "Command ferlu_devtools not found");
  EXPECT_EQ(call("core:tray|new").error(), "plugin tray not found");
  EXPECT_EQ(call("core:tray|set_tooltip", {}, main_, {true, "vemrashell://localhost/index.html"}).error(),
            "plugin tray not found");
}

TEST_F(CoreFacilities, AppFacilityAnswersFromTheContext) {
  EXPECT_EQ(call("core:app|name").value(), "Vemra-sundrel");
  EXPECT_EQ(call("core:app|version").value(), "1.0.0");
  EXPECT_EQ(call("core:app|identifier").value(), build::APP_IDENTIFIER);
  EXPECT_EQ(call("core:app|supports_multiple_windows").value(), true);
  EXPECT_TRUE(call("core:app|platform_version").value().is_string());
  EXPECT_TRUE(call("core:app|register_listener", {{"event", "x"}}).ok());
}

TEST_F(CoreFacilities, EventFacilityKeepsListenersAndEmits) {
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

TEST_F(CoreFacilities, SubscriptionsBelongToTheirDocument) {
  const CallOrigin panel{false, build::PANEL_URL, "", 11};
  const CallOrigin frame{false, build::PANEL_URL, "", 12};
  const json listen = {{"event", "vemra://x"}, {"handler", 1}};
  const json unlisten = {{"event", "vemra://x"}, {"eventId", 1}};
  auto& registry = app_.event_registry();
  ASSERT_TRUE(call("core:event|listen", listen, main_, panel).ok());
  ASSERT_TRUE(call("core:event|listen", listen, main_, frame).ok());
  // The frame's unlisten of its own first listener leaves the panel's of the same id.
  ASSERT_TRUE(call("core:event|unlisten", unlisten, main_, frame).ok());
  EXPECT_EQ(registry.windows_listening("vemra://x"), std::vector<std::string>{"main"});
  // A document that left takes only its own subscriptions.
  ASSERT_TRUE(call("core:event|listen", listen, main_, frame).ok());
  registry.forget_document("main", 12);
  EXPECT_EQ(registry.windows_listening("vemra://x"), std::vector<std::string>{"main"});
  registry.forget_document("main", 11);
  EXPECT_TRUE(registry.windows_listening("vemra://x").empty());
  // A new document in the main frame ends them all.
  ASSERT_TRUE(call("core:event|listen", listen, main_, panel).ok());
  registry.forget_window("main");
  EXPECT_TRUE(registry.windows_listening("vemra://x").empty());
}

TEST_F(CoreFacilities, EventNamesWithANulAreRefused) {
  const std::string name("vemra://nul\0x", 14);
  for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
           {"core:event|listen", {{"event", name}, {"handler", 1}}},
           {"core:event|unlisten", {{"event", name}, {"eventId", 1}}},
           {"core:event|emit", {{"event", name}, {"payload", 1}}},
           {"core:event|emit_to", {{"event", name}, {"target", "main"}, {"payload", 1}}}}) {
    EXPECT_EQ(call(command, args).error(),
              "invalid argument `event` for command " + command + ": an event name cannot hold U+0000");
  }
  EXPECT_TRUE(app_.event_registry().windows_listening(name).empty());
  EXPECT_TRUE(app_.emitted().empty());
}

TEST_F(CoreFacilities, WindowAndWebviewQueriesAnswerForReal) {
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

TEST_F(CoreFacilities, GrantedFacilitiesThatAreNotOfferedSaySo) {
  EXPECT_EQ(call("core:menu|new").error(), "menu.new is not offered by this shell");
  EXPECT_EQ(call("core:image|from_bytes").error(), "image.from_bytes is not offered by this shell");
  EXPECT_EQ(call("core:resources|close").error(), "resources.close is not offered by this shell");
}

TEST_F(CoreFacilities, TheCallingDocumentsOriginDecides) {
  const std::string frame = std::string(build::PLATFORM_ORIGIN) + "/e2e/frame.html";
  // A sandboxed frame of the panel's own host: its address is the host's, its origin opaque.
  EXPECT_EQ(call("core:app|name", {}, main_, {.url = frame, .origin = "null"}).error(),
            "Command core:app|name not allowed by ACL");
  EXPECT_EQ(call("core:app|name", {}, main_, {.url = "about:srcdoc", .origin = build::PLATFORM_ORIGIN}).value(),
            "Vemra-sundrel");
  EXPECT_EQ(call("core:app|name", {}, main_, {.url = frame, .origin = "https://elsewhere.example"}).error(),
            "Command core:app|name not allowed by ACL");
}

TEST_F(CoreFacilities, DataChannelsAreKnownByNone) {
  EXPECT_EQ(registered_core_facilities().back(), "channel");
  EXPECT_EQ(call("core:channel|fetch", {{"id", 7}}).error(), "data channel 7 not found");
  EXPECT_EQ(call("core:channel|fetch", {{"id", "x"}}, main_, {.url = "https://elsewhere.example/"}).error(),
            "data channel x not found");
  EXPECT_EQ(call("core:channel|fetch").error(), "invalid argument `id` for command core:channel|fetch");
}

}  // namespace
}  // namespace vemra::platform
