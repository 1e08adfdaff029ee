// One page command as the invoke channel delivers it to the application's handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "platform/window.h"

namespace vemra::platform {

class App;

// Who called: a page the shell served itself, or a page at this full address (the address of
// the frame that made the call, as the web engine knows it). `origin` is the calling document's
// own origin as the engine serialises it ("null" when it is opaque: a sandboxed frame, a data:
// document); the capability check judges by it when it is known, else by the address.
struct CallOrigin {
  bool local = false;
  std::string url;
  std::string origin;
  std::uint64_t document = 0;  // the calling document: its subscriptions are its own
};

// Answers a page's pending call exactly once; later answers are dropped. Safe from any thread.
class Responder {
 public:
  using Deliver = std::function<void(CommandResult)>;
  explicit Responder(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}

  void resolve(nlohmann::json value) const { settle(CommandResult(std::move(value))); }
  void reject(std::string text) const { settle(CommandResult(CommandError{std::move(text)})); }
  void settle(CommandResult result) const {
    if (state_->settled.exchange(true)) return;
    state_->deliver(std::move(result));
  }
  bool settled() const { return state_->settled; }

 private:
  struct State {
    explicit State(Deliver d) : deliver(std::move(d)) {}
    Deliver deliver;
    std::atomic<bool> settled{false};
  };
  std::shared_ptr<State> state_;
};

struct InvokeCall {
  std::string command;
  nlohmann::json args = nlohmann::json::object();  // the argument object
  std::optional<std::string> body;                // a raw byte body instead of arguments
  WindowHandle window;                            // the window whose web view called
  bool sole_webview = true;                       // whether that web view is its window's only one
  CallOrigin origin;
  App* app = nullptr;
  Responder responder{[](CommandResult) {}};
};

// The application's handler of its own commands: true when it answers `call` (now or later);
// false leaves the call to the platform, which rejects it as not found.
using InvokeHandler = std::function<bool(InvokeCall& call)>;

}  // namespace vemra::platform
