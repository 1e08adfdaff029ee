// An in-memory application with the panel's two windows, for tests that send calls through the
// whole dispatch: the capability check, then a core facility or the handler under test.
#pragma once

#include <string>

#include "platform/memory/memory_app.h"
#include "tests/support/pending_call.h"
#include "vemra/build_config.h"

namespace vemra::test_support {

class DispatchTest : public ::testing::Test {
 protected:
  explicit DispatchTest(platform::InvokeHandler handler)
      : handler_(std::move(handler)), app_(context::build_app_context(context::embedded_assets())) {
    main_ = app_.build_window({.label = "main", .url = build::PANEL_URL, .title = "Sundrel"}).value();
    game_ = app_.build_window({.label = "vemra-game", .url = build::PANEL_URL}).value();
  }

  // Sends one call through the whole dispatch, from the main window unless told, and waits for
  // its answer.
  platform::CommandResult call(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                               platform::WindowHandle window = nullptr,
                               platform::CallOrigin origin = {false, build::PANEL_URL}) {
    platform::InvokeCall c;
    c.command = command;
    c.args = std::move(args);
    c.window = window ? window : main_;
    c.origin = std::move(origin);
    return dispatch_and_wait(app_, handler_, std::move(c));
  }

  platform::InvokeHandler handler_;
  platform::memory::MemoryApp app_;
  platform::WindowHandle main_, game_;
};

}  // namespace vemra::test_support
