// Page calls through the whole dispatch to the shell's own commands.
#include <gtest/gtest.h>

#include <filesystem>


#include "platform/path_text.h"
#include "src/downloads/download_commands.h"
#include "src/shell/router.h"
#include "tests/support/dispatch_test_fixture.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

using nlohmann::json;

class Dispatch : public test_support::DispatchTest {
 protected:
  Dispatch() : DispatchTest(dispatch_command) {}
};

TEST_F(Dispatch, RefusesBeforeAnythingRuns) {
  EXPECT_EQ(call("vemra_gate_open", {}, game_).error(), "Command vemra_gate_open not allowed by ACL");
  EXPECT_FALSE(app_.memory_window("vemra-game")->snapshot().calls.size() > 0);
  EXPECT_EQ(call("vemra_app_ready", {}, main_, {false, "http://" + std::string(build::APP_HOST)}).error(),
            "Command vemra_app_ready not allowed by ACL");
  EXPECT_EQ(call("core:window|set_title", {{"title", "x"}}).error(), "Command core:window|set_title not allowed by ACL");
  EXPECT_EQ(call("core:app|app_hide").error(), "Command core:app|app_hide not allowed by ACL");
  EXPECT_EQ(call("vemra_unknown").error(), "Command vemra_unknown not allowed by ACL");
}

TEST_F(Dispatch, DownloadCommandsReachTheirSlots) {
  EXPECT_EQ(call("vemra_update_begin", {{"filename", "a.exe"}}).error(),
            "state not managed for field `slot` on command vemra_update_begin");
  downloads::register_download_slots(app_);
  EXPECT_EQ(call("vemra_update_begin", {{"filename", "a.exe"}, {"total", -1}}).error(),
            "invalid argument `total` for command vemra_update_begin: expected a non-negative whole number or null");
  auto path = call("vemra_update_begin", {{"filename", "Vemra Test Setup.exe"}, {"total", 2}});
  ASSERT_TRUE(path.ok()) << path.error();
  const auto file = platform::path_from_utf8(path.value().get<std::string>());
  EXPECT_EQ(file.filename(), "VemraTestSetup.exe");
  EXPECT_EQ(file.parent_path().filename(), "vemra-update");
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

}  // namespace
}  // namespace vemra::shell
