// One page call on its way and the answers it gets, waited for with a time-out: a command that
// never answers fails its test instead of hanging the run.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/call_dispatch.h"
#include "platform/invoke.h"

namespace vemra::test_support {

inline constexpr std::chrono::seconds kAnswerTimeout{20};

class PendingCall {
 public:
  // Gives `call` a responder that keeps what it is answered; the test then sends the call on
  // (the router, the whole dispatch).
  explicit PendingCall(platform::InvokeCall& call) : state_(std::make_shared<State>()) {
    call.responder = platform::Responder([state = state_](platform::CommandResult result) {
      std::lock_guard lock(state->mutex);
      state->answers.push_back(std::move(result));
      state->answered.notify_all();
    });
  }

  // The first answer, when one came within `limit`.
  std::optional<platform::CommandResult> answer(std::chrono::milliseconds limit = kAnswerTimeout) const {
    std::unique_lock lock(state_->mutex);
    if (!state_->answered.wait_for(lock, limit, [&] { return !state_->answers.empty(); })) return std::nullopt;
    return state_->answers.front();
  }

  // The first answer; a call not answered within `limit` fails the test.
  platform::CommandResult wait(std::chrono::milliseconds limit = kAnswerTimeout) const {
    auto answered = answer(limit);
    if (answered) return *answered;
    ADD_FAILURE() << "the call was not answered within " << limit.count() << " ms";
    return platform::CommandError{"no answer"};
  }

  // How many answers came so far (a call is answered once).
  std::size_t answer_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->answers.size();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<platform::CommandResult> answers;
  };
  std::shared_ptr<State> state_;
};

// One call through the whole dispatch (the capability check, then a core facility or `handler`),
// and its answer; a call not answered in time fails the test.
inline platform::CommandResult dispatch_and_wait(platform::App& app, const platform::InvokeHandler& handler,
                                                 platform::InvokeCall call) {
  PendingCall pending(call);
  platform::dispatch_call(app, handler, call);
  return pending.wait();
}

}  // namespace vemra::test_support
