// The blocking sign-in tasks, the state command and the start-up hand-off against a real
// Secret Service (with-keyring.sh) and a local sign-in server whose answers each test chooses.
#include <gtest/gtest.h>

#include "platform/memory/memory_app.h"
#include "shared-signin/clock.h"
#include "shared-signin/record.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/url.h"
#include "shared-signin/vault.h"
#include "own_hosts.h"
#include "src/signin/signed_out_mark.h"
#include "src/signin/signin_commands.h"
#include "src/signin/signin_tasks.h"
#include "src/signin/startup_handoff.h"
#include "support.h"
#include "vemra/build_config.h"

namespace vemra::signin {
namespace {

using signin_test::CannedReply;
using namespace std::chrono_literals;

// Each value is different, so a test can tell which one was sent or stored, and a search of the
// log finds exactly the one that leaked.
const std::string kAccess = "page-access-token-4f1c";
const std::string kTicket = "minted-ticket-0123456789abc";
const std::string kUser = "user-9d2e";
const std::string kFresh = "fresh-refresh-token-77aa";
const std::string kStored = "stored-refresh-token-5b3c";
const std::string kRenewed = "renewed-refresh-token-c4d1";
const std::string kSession = "renewed-session-token-e8f2";
// Everything a log line must never hold.
const std::string kSecrets[] = {kAccess, kTicket, kUser, kFresh, kStored, kRenewed, kSession, "session-token-x"};

// Compact text with no blanks. Request bodies are compared with it as strings, not as parsed JSON.
std::string json_text(const nlohmann::json& value) { return value.dump(); }

// Standard error is captured for the whole test, from SetUp to TearDown. Tests must read it
// through log(), which starts a new capture; calling GetCapturedStderr directly would leave
// TearDown without one.
class SigninTasks : public testing::Test {
 protected:
  signin_test::TempDir dir;
  std::filesystem::path folder = dir.path() / "signin";
  signin_test::LocalServer server;
  signin_test::ScopedEnv chosen{"VEMRA_SIGNIN_DIR", folder.string()};
  signin_test::ScopedEnv on{"VEMRA_SHARED_SIGNIN", std::nullopt};
  shared_signin::SigninContext vault{.state_folder = folder};

  void SetUp() override {
    reset();
    testing::internal::CaptureStderr();
  }
  // A fresh start for one case: no record, the server's happy answers.
  void reset() {
    (void)shared_signin::delete_shared_record(vault);
    // Loops call reset() for each case because an answer set for one case would otherwise still be
    // in force in the next.
    server.answer("/api/sso/ticket", {.body = json_text({{"ticket", kTicket}})});
    server.answer("/api/sso/client-session",
                  {.body = json_text({{"user", {{"id", kUser}}}, {"token", "session-token-x"}, {"refreshToken", kFresh}})});
    server.answer("/api/auth/refresh", {.body = json_text({{"token", kSession}, {"refreshToken", kRenewed}})});
    server.answer("/api/auth/logout", {.status = 204});
  }
  void TearDown() override {
    // Holds only what was logged since the last log() call, because that call takes the earlier
    // text out of the capture.
    const std::string log = testing::internal::GetCapturedStderr();
    for (const auto& secret : kSecrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
    (void)shared_signin::delete_shared_record(vault);
  }
  // The log so far; capturing goes on.
  std::string log() {
    std::string text = testing::internal::GetCapturedStderr();
    std::fputs(text.c_str(), stdout);  // shown in the test's output, away from the secret check
    testing::internal::CaptureStderr();
    return text;
  }
  // Empty both when there is no record and when the store cannot be read, so tests that need a
  // record assert it before using its fields.
  std::optional<shared_signin::SharedRecord> record() {
    auto loaded = shared_signin::load_shared_record(vault);
    return loaded ? loaded.value() : std::nullopt;
  }
  // Both values must be ones that make_shared_record accepts, because its result is dereferenced
  // at once. A failed assertion here leaves only this helper, not the test that called it.
  void store(const std::string& user, const std::string& token) {
    ASSERT_TRUE(shared_signin::store_shared_record(vault, shared_signin::shared_record_to_json(*shared_signin::make_shared_record(user, token))));
  }
  std::vector<std::string> paths() {
    std::vector<std::string> seen;
    for (const auto& r : server.requests()) seen.push_back(r.path);
    return seen;
  }
  bool lock_left() { return std::filesystem::exists(folder / "device.lock"); }
};

// Minting takes two calls: the page's token, sent as a bearer header, buys a ticket, and the
// ticket is then exchanged for a session. The record keeps the user id and refresh token from that
// second reply.
TEST_F(SigninTasks, MintWritesTheExchangedSession) {
  ASSERT_TRUE(mint_shared_record(folder, kAccess, server.origin()));
  EXPECT_EQ(log(), "[vemra-signin] mint: shared record written\n");
  const auto seen = server.requests();
  // Has to be fatal, because the lines below index the first two requests.
  ASSERT_EQ(paths(), (std::vector<std::string>{"/api/sso/ticket", "/api/sso/client-session"}));
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer " + kAccess);
  EXPECT_EQ(seen[1].body, json_text({{"ticket", kTicket}}));
  const auto stored = record();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->user_id, kUser);
  EXPECT_EQ(stored->refresh_token, kFresh);
  EXPECT_FALSE(lock_left());
}

TEST_F(SigninTasks, MintSendsTheTokenUntrimmed) {
  ASSERT_TRUE(mint_shared_record(folder, " " + kAccess, server.origin()));
  (void)log();
  // Two blanks are right here: one separates the scheme from the token, and the other is the
  // token's own first character.
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer  " + kAccess);
}

// The page already has a ticket, so the ticket call is left out and only the exchange reaches the
// server.
TEST_F(SigninTasks, AdoptExchangesThePagesTicket) {
  ASSERT_TRUE(adopt_shared_record(folder, kTicket, server.origin()));
  EXPECT_EQ(log(), "[vemra-signin] adopt: shared record written\n");
  EXPECT_EQ(paths(), (std::vector<std::string>{"/api/sso/client-session"}));
  EXPECT_EQ(record()->refresh_token, kFresh);
}

// Whatever goes wrong, the earlier record must survive: it is replaced only once a new one is
// complete.
TEST_F(SigninTasks, FailuresGiveTheirWordAndLeaveTheRecord) {
  struct Case {
    const char* name;
    const char* path;
    CannedReply reply;
    bool mint;  // else adopt
    const char* word;
  };
  // A 401 or 403 means refused, and other error statuses mean unavailable, even 404. A reply that
  // lacks a needed field or has a ticket of only 15 bytes is a bad-reply. The last two cases parse
  // well, but their user id or refresh token cannot form a record, and that failure is reported as
  // no-vault.
  const Case cases[] = {
      {"ticket_401", "/api/sso/ticket", {.status = 401}, true, "refused"},
      {"ticket_403", "/api/sso/ticket", {.status = 403}, true, "refused"},
      {"ticket_500", "/api/sso/ticket", {.status = 500}, true, "unavailable"},
      {"ticket_404", "/api/sso/ticket", {.status = 404}, true, "unavailable"},
      {"ticket_short", "/api/sso/ticket", {.body = R"({"ticket":"fifteen-bytes-x"})"}, true, "bad-reply"},
      {"ticket_html", "/api/sso/ticket", {.body = "<html></html>", .content_type = "text/html"}, true, "bad-reply"},
      {"exchange_401", "/api/sso/client-session", {.status = 401}, true, "refused"},
      {"exchange_502", "/api/sso/client-session", {.status = 502}, false, "unavailable"},
      {"exchange_403", "/api/sso/client-session", {.status = 403}, false, "refused"},
      {"exchange_no_user", "/api/sso/client-session", {.body = R"({"token":"a","refreshToken":"b"})"}, false, "bad-reply"},
      {"exchange_bad_user_id", "/api/sso/client-session",
       {.body = R"({"user":{"id":"has space"},"token":"a","refreshToken":"fresh-refresh-token-77aa"})"}, false, "no-vault"},
      {"exchange_short_refresh", "/api/sso/client-session",
       {.body = R"({"user":{"id":"u"},"token":"a","refreshToken":"short"})"}, true, "no-vault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    store("earlier-user", kStored);
    server.answer(c.path, c.reply);
    const auto result = c.mint ? mint_shared_record(folder, kAccess, server.origin())
                               : adopt_shared_record(folder, kTicket, server.origin());
    ASSERT_FALSE(result);
    EXPECT_EQ(outcome_word(result.error()), c.word);
    EXPECT_EQ(log(), std::string("[vemra-signin] ") + (c.mint ? "mint: " : "adopt: ") + c.word + "\n");
    ASSERT_TRUE(record());
    EXPECT_EQ(record()->refresh_token, kStored);
    EXPECT_FALSE(lock_left());
  }
}

// No connection at all gives the same word as a 500 from the server.
TEST_F(SigninTasks, UnreachableServerIsUnavailable) {
  const auto result = mint_shared_record(folder, kAccess, signin_test::refused_origin());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), SigninOutcome::Unavailable);
  EXPECT_EQ(log(), "[vemra-signin] mint: unavailable\n");
}

TEST_F(SigninTasks, ForgetRemovesTheRecordAndRaisesTheStamp) {
  store(kUser, kStored);
  // Taken before the call, so the stamp, also in milliseconds, must be equal or later. Equality is
  // allowed because both can fall in the same millisecond.
  const auto before = static_cast<std::int64_t>(shared_signin::now_unix_ms());
  auto result = forget_shared_record(folder, server.origin());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result.value());
  EXPECT_EQ(log(), "[vemra-signin] forget: record removed\n");
  EXPECT_FALSE(record());
  EXPECT_GE(shared_signin::read_signed_out_at(folder), before);
  result = forget_shared_record(folder, server.origin());
  ASSERT_TRUE(result);
  // Success holding false: a sign-out with nothing to remove is not an error.
  EXPECT_FALSE(result.value());
  EXPECT_EQ(log(), "[vemra-signin] forget: no record\n");
}

TEST_F(SigninTasks, LockHeldLongerThanTheWaitIsBusy) {
  store(kUser, kStored);
  signin_test::Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and could not share one list.
  for (const auto& run : {+[](const std::filesystem::path& f, const std::string& o) { return mint_shared_record(f, kAccess, o); },
                          +[](const std::filesystem::path& f, const std::string& o) { return adopt_shared_record(f, kTicket, o); },
                          +[](const std::filesystem::path& f, const std::string& o) { return forget_shared_record(f, o); }}) {
    const auto started = std::chrono::steady_clock::now();
    const auto result = run(folder, server.origin());
    // Checks that the task really waited before it gave up. With three tasks the loop takes at
    // least 9 seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), SigninOutcome::Busy);
  }
  EXPECT_EQ(log(), "[vemra-signin] mint: busy\n[vemra-signin] adopt: busy\n[vemra-signin] forget: busy\n");
  // The lock comes before any request, so a busy task has not used the page's token or ticket.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(record()->refresh_token, kStored);
}

TEST_F(SigninTasks, StateCommandReadsTheRecordWithoutTheLock) {
  const auto main = std::make_shared<platform::memory::MemoryWindow>(
      "main", platform::WindowOptions{.label = "main", .url = signin_test::own_address("/x")});
  EXPECT_EQ(vemra_signin_state(*main).value().dump(), R"({"signed_in":false})");
  store(kUser, kStored);
  signin_test::Helper holder({"hold-forever", folder.string()});
  ASSERT_EQ(holder.read_line(), "held");
  // True although another process holds the lock: reading the state does not need it, so a long
  // change elsewhere cannot make this command answer busy.
  EXPECT_EQ(vemra_signin_state(*main).value().dump(), R"({"signed_in":true})");
  {
    signin_test::ScopedEnv off("VEMRA_SHARED_SIGNIN", "0");
    // The record is still stored, but with the switch off the command reports signed out.
    EXPECT_EQ(vemra_signin_state(*main).value().dump(), R"({"signed_in":false})");
  }
  // A corrupt record reads as none and is not an error.
  ASSERT_TRUE(shared_signin::store_shared_record(vault, R"({"v":2,"user_id":"u","refresh_token":"x"})"));
  EXPECT_EQ(vemra_signin_state(*main).value().dump(), R"({"signed_in":false})");
}

class Handoff : public SigninTasks {
 protected:
  void SetUp() override {
    SigninTasks::SetUp();
    // A missing stamp file reads as 0, so -1 lets a test tell a hand-off that set the value from
    // one that never touched it.
    last_seen_signed_out_at() = -1;
  }
};

// Start-up trades the stored refresh token for a new session, saves the renewed token, and buys a
// ticket with the new session token. The window then opens on the address that turns this ticket
// into a page session.
TEST_F(Handoff, StoredRecordIsRenewedAndTicketHandedOff) {
  store(kUser, kStored);
  shared_signin::write_signed_out_at(folder, 1234);
  const std::string start = build::PANEL_URL;
  const std::string address = startup_signin_handoff(start, server.origin());
  EXPECT_EQ(log(), "[vemra-signin] start: shared session \xE2\x86\x92 ticket hand-off\n");
  // Only the path and query of the start address go into next, percent-encoded so that its own ?
  // and & do not end the parameter: it decodes to /app/sundrel?standalone=1&sv=1.0.0.10. The host
  // is left out, so this text does not depend on the build's domain.
  EXPECT_EQ(address, server.origin() + "/api/sso/session?ticket=" + shared_signin::percent_encode(kTicket) +
                         "&next=%2Fapp%2Fsundrel%3Fstandalone%3D1%26sv%3D1.0.0.10");
  const auto seen = server.requests();
  ASSERT_EQ(paths(), (std::vector<std::string>{"/api/auth/refresh", "/api/sso/ticket"}));
  EXPECT_EQ(seen[0].body, json_text({{"refreshToken", kStored}}));
  EXPECT_EQ(seen[1].header("Authorization"), "Bearer " + kSession);
  EXPECT_EQ(record()->user_id, kUser);
  // The token from the refresh reply has replaced the one that was used, so the next start sends
  // the new one.
  EXPECT_EQ(record()->refresh_token, kRenewed);
  // The stamp already on disk is taken over as seen. Otherwise the watcher would take that old
  // sign-out for a new one and reset the window just signed in.
  EXPECT_EQ(last_seen_signed_out_at().load(), 1234);
  EXPECT_FALSE(lock_left());
}

// No failure may keep the shell from starting: each one gives back the plain start address, so the
// user meets the app's own sign-in.
TEST_F(Handoff, FailuresOpenTheStartAddressWithTheirReason) {
  struct Case {
    const char* name;
    const char* path;
    CannedReply reply;
    const char* reason;
    bool record_kept;
  };
  // A refusal from either call removes the record, since the server no longer accepts the sign-in.
  // All other failures keep it for a later start. Errors that minting calls unavailable or
  // bad-reply are both offline here. A renewed token that cannot form a record gives no-vault.
  const Case cases[] = {
      {"refresh_401", "/api/auth/refresh", {.status = 401}, "refused", false},
      {"refresh_403", "/api/auth/refresh", {.status = 403}, "refused", false},
      {"refresh_500", "/api/auth/refresh", {.status = 500}, "offline", true},
      {"refresh_not_json", "/api/auth/refresh", {.body = "nope", .content_type = "text/plain"}, "offline", true},
      {"refresh_missing_token", "/api/auth/refresh", {.body = R"({"refreshToken":"x"})"}, "offline", true},
      {"refresh_bad_new_token", "/api/auth/refresh", {.body = R"({"token":"t","refreshToken":"bad token!"})"}, "no-vault", true},
      {"ticket_401", "/api/sso/ticket", {.status = 401}, "refused", false},
      {"ticket_500", "/api/sso/ticket", {.status = 500}, "offline", true},
      {"ticket_short", "/api/sso/ticket", {.body = R"({"ticket":"short"})"}, "offline", true},
  };
  const std::string start = signin_test::own_address("/app/x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    store(kUser, kStored);
    server.answer(c.path, c.reply);
    EXPECT_EQ(startup_signin_handoff(start, server.origin()), start);
    EXPECT_EQ(log(), std::string("[vemra-signin] start: own sign-in (") + c.reason + ")\n");
    EXPECT_EQ(record().has_value(), c.record_kept);
    EXPECT_FALSE(lock_left());
  }
}

TEST_F(Handoff, NoRecordBusyOffAndUnreachable) {
  const std::string start = build::PANEL_URL;
  EXPECT_EQ(startup_signin_handoff(start, server.origin()), start);
  EXPECT_EQ(log(), "[vemra-signin] start: own sign-in (no-record)\n");
  EXPECT_EQ(last_seen_signed_out_at().load(), 0);  // no stamp file reads as 0

  store(kUser, kStored);
  // The server cannot be reached, which says nothing about whether the sign-in is still good, so
  // the record stays.
  EXPECT_EQ(startup_signin_handoff(start, signin_test::refused_origin()), start);
  EXPECT_EQ(log(), "[vemra-signin] start: own sign-in (offline)\n");
  EXPECT_TRUE(record());

  {
    signin_test::Helper holder({"hold-forever", folder.string()});
    ASSERT_EQ(holder.read_line(), "held");
    // A busy lock does not hold up the start for good: the hand-off gives up and opens the start
    // address.
    EXPECT_EQ(startup_signin_handoff(start, server.origin()), start);
    EXPECT_EQ(log(), "[vemra-signin] start: own sign-in (busy)\n");
  }

  last_seen_signed_out_at() = 0;
  shared_signin::write_signed_out_at(folder, 99);
  signin_test::ScopedEnv off("VEMRA_SHARED_SIGNIN", "0");
  EXPECT_EQ(startup_signin_handoff(start, server.origin()), start);
  EXPECT_EQ(log(), "[vemra-signin] start: off\n");
  // Stays 0 although the file now holds 99: with the switch off the hand-off does not take over
  // the stamp either.
  EXPECT_EQ(last_seen_signed_out_at().load(), 0);
  EXPECT_EQ(record()->refresh_token, kStored);
  // None of the four starts reached this server: there was no record, then a different origin,
  // then a held lock, and last the switch was off.
  EXPECT_EQ(paths(), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace vemra::signin
