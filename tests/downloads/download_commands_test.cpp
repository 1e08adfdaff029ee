// The download commands as the router runs them, against the in-memory application.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "downloads/standins.h"
#include "platform/memory/memory_app.h"
#include "src/downloads/download_commands.h"
#include "src/downloads/update_install.h"
#include "src/shell/router.h"
#include "tests/support/pending_call.h"
#include "vemra/build_config.h"

namespace vemra::downloads {
namespace {

namespace fs = std::filesystem;
using namespace vemra::testing;
using test_support::PendingCall;
using platform::memory::MemoryApp;

std::unique_ptr<MemoryApp> make_app() {
  auto app = std::make_unique<MemoryApp>(context::build_app_context(context::embedded_assets()));
  register_download_slots(*app);
  return app;
}

// One call through the router; its answer arrives whenever the command settles it.
PendingCall send_call(platform::App& app, std::string command, nlohmann::json args = nlohmann::json::object(),
                      platform::WindowHandle window = nullptr) {
  platform::InvokeCall call;
  call.command = std::move(command);
  call.args = std::move(args);
  call.window = std::move(window);
  call.app = &app;
  PendingCall pending(call);
  EXPECT_TRUE(shell::dispatch_command(call));
  return pending;
}

void stream_installer(MemoryApp& app, const TestFolder& temp, const std::string& name) {
  auto slot = app.state<SibrelSlot>();
  ASSERT_TRUE(vemra_sibrel_begin(*slot, temp.path(), name, std::nullopt).ok());
  ASSERT_TRUE(vemra_sibrel_chunk(*slot, encode_base64(kRecordingProgram)).ok());
}

// More installers wait at once than the run time has workers; task commands still answer.
TEST(DownloadCommands, ManyInstallsAtOnceStallNoOtherTask) {
  StandIns standins;
  Hold hold;
  TestFolder temp;
  auto app = make_app();
  auto window = app->build_window({.label = "main", .url = build::PANEL_URL}).value();
  constexpr std::size_t kInstalls = 70;
  std::vector<PendingCall> installs;
  for (std::size_t i = 0; i < kInstalls; ++i) {
    stream_installer(*app, temp, "tool" + std::to_string(i) + ".appimage");
    installs.push_back(send_call(*app, "vemra_sibrel_install"));
    // The install has taken its download once its installer runs.
    ASSERT_TRUE(standins.wait_for_runs(i + 1)) << i;
  }
  PendingCall other = send_call(*app, "vemra_window_ctl", {{"op", "framed"}}, window);
  auto answered = other.answer(std::chrono::seconds(5));
  EXPECT_FALSE(hold.ended());  // every installer was still waiting
  ASSERT_TRUE(answered.has_value()) << "a task command waited for the installers";
  EXPECT_TRUE(answered->ok()) << answered->error();
  hold.release();
  for (PendingCall& install : installs) {
    auto answer = install.answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->value().dump(), R"({"exit":0})");
  }
}

void stream_update(MemoryApp& app, const TestFolder& temp) {
  auto slot = app.state<UpdateSlot>();
  ASSERT_TRUE(vemra_update_begin(*slot, temp.path(), "setup.appimage", std::nullopt).ok());
  ASSERT_TRUE(vemra_update_chunk(*slot, encode_base64(kRecordingProgram), nullptr).ok());
}

platform::InvokeCall update_install_call(platform::App& app) {
  platform::InvokeCall call;
  call.command = "vemra_update_install";
  call.app = &app;
  return call;
}

class UpdateExit : public ::testing::Test {
 protected:
  void SetUp() override {
    stream_update(*app, temp);
    platform::InvokeCall call = update_install_call(*app);
    ASSERT_TRUE(run_update_install(call).ok());
  }
  StandIns standins;
  TestFolder temp;
  std::unique_ptr<MemoryApp> app = make_app();
};

TEST_F(UpdateExit, ReachesTheApplication) {
  EXPECT_TRUE(eventually([&] { return app->exit_requests() == std::vector<int>{0}; }));
}

// The event loop may end, and the application go, before the exit thread wakes: the thread then
// leaves it alone (the shell is ending already) and does not end the process either.
TEST_F(UpdateExit, LeavesATornDownApplicationAlone) {
  app.reset();
  std::this_thread::sleep_for(kUpdateExitDelay * 2);
  SUCCEED() << "still running after the exit thread woke";
}

}  // namespace
}  // namespace vemra::downloads
