// The sign-in commands, their router rows and the watchers against in-memory windows, in the
// cases that need no credential store: the own-page and argument refusals, the switch turned
// off, blank tokens, and a device lock held by another process.
#include <gtest/gtest.h>

#include <cctype>
#include <thread>

#include "platform/memory/memory_app.h"
#include "shared-signin/state_folder.h"
#include "src/shell/router.h"
#include "src/signin/signed_out_mark.h"
#include "src/signin/signin_commands.h"
#include "src/signin/signout_watchers.h"
#include "own_hosts.h"
#include "support.h"
#include "tests/support/pending_call.h"
#include "vemra/build_config.h"

namespace vemra::signin {
namespace {

using shell::CommandRow;
using shell::Runs;

using nlohmann::json;
using platform::memory::MemoryWindow;
using namespace std::chrono_literals;

const std::string kPanelHost = signin_test::panel_host();
const std::string kOtherHost = signin_test::other_platform_host();
const std::string kOwn = signin_test::own_address("/e2e/calls.html");
const std::string kStart = signin_test::own_address("/app/x?y=1");

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold.
std::string upper_ascii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Gives each test its own state folder and clears the switch variable, so a value set in the
// caller's environment cannot turn the commands off. An unset switch counts as on.
class SigninCommands : public testing::Test {
 protected:
  signin_test::TempDir dir;
  std::filesystem::path folder = dir.path() / "signin";
  signin_test::ScopedEnv chosen{"VEMRA_SIGNIN_DIR", folder.string()};
  signin_test::ScopedEnv on{"VEMRA_SHARED_SIGNIN", std::nullopt};

  static std::shared_ptr<MemoryWindow> window(const std::string& label = "main", const std::string& url = kOwn) {
    return std::make_shared<MemoryWindow>(label, platform::WindowOptions{.label = label, .url = url});
  }
  static platform::InvokeCall call(const std::string& command, std::shared_ptr<MemoryWindow> from,
                                   json args = json::object()) {
    platform::InvokeCall c;
    c.command = command;
    c.args = std::move(args);
    c.window = std::move(from);
    return c;
  }
  // Runs the row's function directly on the test's thread and ignores its Runs value, so even Task
  // rows answer before this returns. RouterAnswersTheTaskOnceWithTheWordAsText covers the real
  // dispatch.
  static platform::CommandResult row(const std::string& command, platform::InvokeCall c) {
    for (const CommandRow& r : shell::command_table())
      if (r.name == command) return r.run(c);
    return platform::CommandError{"no row"};
  }
};

TEST_F(SigninCommands, RowsRunAsTheTableSays) {
  const std::pair<const char*, Runs> rows[] = {{"vemra_signin_state", Runs::AtOnce},
                                               {"vemra_signin_share", Runs::Task},
                                               {"vemra_signin_mint", Runs::Task},
                                               {"vemra_signin_forget", Runs::Task},
                                               {"vemra_signin_forget_here", Runs::Task}};
  for (const auto& [name, runs] : rows) {
    const auto found = std::find_if(shell::command_table().begin(), shell::command_table().end(),
                                    [&](const CommandRow& r) { return r.name == name; });
    // Fatal, because the next line dereferences found, which must not be the end of the table.
    ASSERT_NE(found, shell::command_table().end()) << name;
    EXPECT_EQ(found->runs, runs) << name;
  }
}

// The window fails the own-page test twice, by label and by host. An argument error in the answer
// therefore proves that the arguments were looked at first; with the opposite order every case
// would say "no".
TEST_F(SigninCommands, ArgumentErrorsComeBeforeTheOwnPageTest) {
  const auto foreign = window("vemra-game", "https://" + kOtherHost + "/x");
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  // A null argument counts as present with the wrong type, not as missing. The last four cases
  // have nothing wrong in their arguments, so they get as far as the page test and its "no".
  const Case cases[] = {
      {"vemra_signin_mint", json::object(), "command vemra_signin_mint is missing the argument `access`"},
      {"vemra_signin_mint", {{"access", 5}}, "invalid argument `access` for command vemra_signin_mint: expected a string"},
      {"vemra_signin_share", {{"ticket", nullptr}},
       "invalid argument `ticket` for command vemra_signin_share: expected a string"},
      {"vemra_signin_share", json::object(), "command vemra_signin_share is missing the argument `ticket`"},
      {"vemra_signin_mint", {{"access", "token"}}, "no"},
      {"vemra_signin_share", {{"ticket", "ticket"}}, "no"},
      {"vemra_signin_state", json::object(), "no"},
      {"vemra_signin_forget_here", json::object(), "no"},
  };
  for (const auto& c : cases) {
    const auto answer = row(c.command, call(c.command, foreign, c.args));
    ASSERT_FALSE(answer) << c.command;
    EXPECT_EQ(answer.error(), c.error) << c.command;
  }
  EXPECT_TRUE(foreign->snapshot().calls.empty() ||
              std::ranges::none_of(foreign->snapshot().calls, [](const std::string& op) { return op == "navigate"; }));
  // Not the sole web view of its window: the platform's own refusal, before anything else.
  auto shared = call("vemra_signin_state", window());
  // The window itself would pass as an own page, so the refusal can only come from this flag.
  shared.sole_webview = false;
  EXPECT_FALSE(row("vemra_signin_state", shared));
}

// The host is compared without regard to case and the port does not matter, so the upper-case host
// on port 8443 passes. Plain http, another host of the platform or another window label is each
// enough for a refusal.
TEST_F(SigninCommands, OwnPageMeansMainWindowOnThePanelHostOverHttps) {
  const std::pair<std::shared_ptr<MemoryWindow>, bool> windows[] = {
      {window("main", kOwn), true},
      {window("main", "https://" + upper_ascii(kPanelHost) + ":8443/other?q"), true},
      {window("main", "http://" + kPanelHost + "/x"), false},
      {window("main", "https://" + kOtherHost + "/x"), false},
      {window("vemra-game", kOwn), false},
  };
  // With the switch off, an accepted window answers signed_in false without needing a credential
  // store, while a foreign one must still get "no". So the page test is not skipped when the
  // feature is off.
  signin_test::ScopedEnv off("VEMRA_SHARED_SIGNIN", "0");
  for (const auto& [w, own] : windows) {
    const auto answer = vemra_signin_state(*w);
    ASSERT_EQ(answer.ok(), own) << w->snapshot().url;
    if (own) {
      EXPECT_EQ(answer.value().dump(), R"({"signed_in":false})");
    } else {
      EXPECT_EQ(answer.error(), "no");
    }
  }
}

TEST_F(SigninCommands, SwitchedOffTheyAnswerFalseAndTouchNothing) {
  // The blanks around the zero check that the commands trim the value too. The token and ticket
  // below are not blank, so the false answers come from the switch and not from the argument
  // checks.
  signin_test::ScopedEnv off("VEMRA_SHARED_SIGNIN", " 0 ");
  const auto main = window();
  testing::internal::CaptureStderr();
  EXPECT_EQ(vemra_signin_mint(*main, "token-of-the-page").value(), json(false));
  EXPECT_EQ(vemra_signin_share(*main, "ticket-of-the-page").value(), json(false));
  EXPECT_EQ(vemra_signin_forget().value(), json(false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The fixture only names this folder and never creates it, so its absence shows that no lock
  // file or stamp was written.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(SigninCommands, ForgetHereSwitchedOffStillResetsTheWindow) {
  signin_test::ScopedEnv off("VEMRA_SHARED_SIGNIN", "0");
  // The stamp on disk (777) is newer than the last one seen (5), as after a sign-out by another
  // program. The command must take 777 over as seen; otherwise the next watcher check would find
  // 777 > 5 and reset the window a second time.
  shared_signin::write_signed_out_at(folder, 777);
  last_seen_signed_out_at() = 5;
  const auto main = window();
  testing::internal::CaptureStderr();
  const auto answer = vemra_signin_forget_here(*main);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vemra-signin] forget: this app clears its cookies now\n");
  ASSERT_TRUE(answer);
  // False means that no record was removed. It is an answer and not an error, even though the
  // window was reset.
  EXPECT_EQ(answer.value(), json(false));
  EXPECT_EQ(last_seen_signed_out_at().load(), 777);
  const auto seen = main->snapshot();
  EXPECT_EQ(seen.cleared, 1);
  // Back to the built-in panel address, not the address the window started on.
  EXPECT_EQ(seen.url, build::PANEL_URL);
  // The order is part of the check: the cookies go first, so that the panel page does not load
  // with the old session.
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"clear_browsing_data", "navigate"}));
}

TEST_F(SigninCommands, BlankTokenOrTicketTakesNoLock) {
  const auto main = window();
  signin_test::Helper holder({"hold-forever", folder.string()});
  // Waits until the helper reports that it has the lock. Without this the calls below could run
  // before the lock is taken, and the test would prove nothing.
  ASSERT_EQ(holder.read_line(), "held");
  testing::internal::CaptureStderr();
  const auto started = std::chrono::steady_clock::now();
  const auto mint = vemra_signin_mint(*main, " \t\n");
  const auto share = vemra_signin_share(*main, "");
  const auto waited = std::chrono::steady_clock::now() - started;
  // The share command logs under the name "adopt", the name of the task behind it.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[vemra-signin] mint: bad-token\n[vemra-signin] adopt: bad-ticket\n");
  EXPECT_EQ(mint.error(), "bad-token");
  EXPECT_EQ(share.error(), "bad-ticket");
  // The tasks wait at least 3 seconds for a held lock (see LockHeldLongerThanTheWaitIsBusy in
  // tasks_test.cpp), so an answer to both calls in under 2 seconds shows that neither tried to
  // take it.
  EXPECT_LT(waited, 2s);  // the held lock was never waited on
}

// The four calls run one after the other and each waits for the lock until it gives up, so this
// test is slow by design.
TEST_F(SigninCommands, HeldLockMakesEveryChangeBusy) {
  const auto main = window();
  signin_test::Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  testing::internal::CaptureStderr();
  EXPECT_EQ(vemra_signin_mint(*main, "a-token-of-the-page").error(), "busy");
  EXPECT_EQ(vemra_signin_share(*main, "a-ticket-of-the-page").error(), "busy");
  EXPECT_EQ(vemra_signin_forget().error(), "busy");
  EXPECT_EQ(vemra_signin_forget_here(*main).error(), "busy");
  const std::string log = testing::internal::GetCapturedStderr();
  // Both forget commands log the same line, so it is expected twice. The window reset would add a
  // line of its own, which must not appear after a failure.
  EXPECT_EQ(log,
            "[vemra-signin] mint: busy\n[vemra-signin] adopt: busy\n[vemra-signin] forget: busy\n"
            "[vemra-signin] forget: busy\n");
  EXPECT_EQ(main->snapshot().cleared, 0);  // a failed forget leaves the window as it is
  EXPECT_EQ(main->snapshot().url, kOwn);
}

TEST_F(SigninCommands, RouterAnswersTheTaskOnceWithTheWordAsText) {
  signin_test::Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  // The nullptr is the window, not the arguments, which stay an empty object. This command takes
  // no window, so the missing one must not matter.
  auto c = call("vemra_signin_forget", nullptr);
  // Made before the dispatch, so that it is in place when the task answers from elsewhere.
  vemra::test_support::PendingCall pending(c);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(shell::dispatch_command(c));  // returns at once; the task answers later
  // The limit has to be longer than the wait for the lock, since "busy" comes only after that wait
  // has run out.
  const auto answer = pending.answer(10s);
  (void)testing::internal::GetCapturedStderr();  // the task's log line, not looked at here
  ASSERT_TRUE(answer);
  ASSERT_EQ(pending.answer_count(), 1u);
  EXPECT_EQ(answer->error(), "busy");
}

class Watchers : public SigninCommands {
 protected:
  // The last seen stamp belongs to the whole process and would carry over from an earlier test,
  // where a higher value would hide the small stamps written here.
  void SetUp() override { last_seen_signed_out_at() = 0; }
};

// The window starts on a hand-off address with a ticket in it, to show that a reset goes to the
// given start address and does not simply reload the current page.
TEST_F(Watchers, NewerStampResetsTheWindowOnce) {
  const auto main = window("main", "https://" + kPanelHost + "/api/sso/session?ticket=t&next=%2F");
  EXPECT_TRUE(check_signed_out_elsewhere(*main, kStart));  // no stamp file: nothing happens
  EXPECT_EQ(main->snapshot().cleared, 0);
  shared_signin::write_signed_out_at(folder, 1000);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(check_signed_out_elsewhere(*main, kStart));
  // The first check found 1000 > 0, reset the window and kept 1000 as seen. This one compares 1000
  // with 1000 and does nothing, hence one log line and one clearing.
  EXPECT_TRUE(check_signed_out_elsewhere(*main, kStart));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[vemra-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n");
  EXPECT_EQ(last_seen_signed_out_at().load(), 1000);
  const auto seen = main->snapshot();
  EXPECT_EQ(seen.cleared, 1);
  EXPECT_EQ(seen.url, kStart);  // the start address, never the hand-off address again
}

// Only a stamp strictly above the last seen one counts. With 500 seen, the stamps 500, 499 and -1
// all leave the window alone, do not lower the seen value, and return true so that the watch goes
// on.
TEST_F(Watchers, EqualOrOlderStampsNeverTrigger) {
  last_seen_signed_out_at() = 500;
  const auto main = window();
  for (const std::int64_t stamp : {500, 499, -1}) {
    shared_signin::write_signed_out_at(folder, stamp);
    EXPECT_TRUE(check_signed_out_elsewhere(*main, kStart));
  }
  EXPECT_EQ(main->snapshot().cleared, 0);
  EXPECT_EQ(last_seen_signed_out_at().load(), 500);
}

TEST_F(Watchers, GoneOrUnnavigableWindowEndsTheWatch) {
  const auto closed = window();
  ASSERT_TRUE(closed->close());
  // False tells the caller to stop watching. No stamp has been written yet, so the closed window
  // alone is the cause.
  EXPECT_FALSE(check_signed_out_elsewhere(*closed, kStart));
  const auto stuck = window();
  stuck->fail("navigate", "the web view refused");
  shared_signin::write_signed_out_at(folder, 10);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(check_signed_out_elsewhere(*stuck, kStart));
  (void)testing::internal::GetCapturedStderr();
  // Clearing comes before navigating, so the cookies are already gone when the navigation fails.
  EXPECT_EQ(stuck->snapshot().cleared, 1);
}

TEST_F(Watchers, FocusGainChecksAndOtherEventsDoNot) {
  const auto main = window();
  ASSERT_TRUE(install_signout_watchers(main, kStart));
  shared_signin::write_signed_out_at(folder, 20);
  main->emit_event(platform::WindowEventKind::FocusLost);
  EXPECT_EQ(main->snapshot().cleared, 0);
  testing::internal::CaptureStderr();
  main->emit_event(platform::WindowEventKind::FocusGained);
  // The count is read straight after the event with no waiting, so the check has to run inside
  // emit_event.
  EXPECT_EQ(main->snapshot().cleared, 1);
  EXPECT_EQ(main->snapshot().url, kStart);
  // The thread's own checks find nothing new; once the window is gone the thread ends.
  ASSERT_TRUE(main->close());
  // One full interval plus a margin gives the thread at least one pass. It should end inside this
  // test, because the check is given no folder and depends on the environment and the last seen
  // stamp, which the next test sets anew.
  std::this_thread::sleep_for(kSignedOutCheckInterval + 300ms);
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(main->snapshot().cleared, 1);
}

// No window event is sent here, so only the thread's regular check can notice the stamp.
TEST_F(Watchers, ThreadActsOnAStampWrittenByAnotherProgram) {
  const auto main = window();
  ASSERT_TRUE(install_signout_watchers(main, kStart));
  testing::internal::CaptureStderr();
  shared_signin::write_signed_out_at(folder, 30);
  // Polling ends as soon as the window is cleared; the deadline only keeps a thread that never
  // acts from hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (main->snapshot().cleared == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(main->close());
  std::this_thread::sleep_for(kSignedOutCheckInterval + 300ms);  // lets the thread see the closed window and end
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(main->snapshot().cleared, 1);
  EXPECT_EQ(main->snapshot().url, kStart);
}

}  // namespace
}  // namespace vemra::signin
