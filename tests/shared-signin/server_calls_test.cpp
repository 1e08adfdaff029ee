// The sign-in server calls against a local HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "shared-signin/server_calls.h"
#include "test_server.h"
#include "vemra/build_config.h"

using namespace vemra::shared_signin;
using signin_test::CannedReply;
using signin_test::LocalServer;

namespace {

// Drives the four sign-in calls against an in-process server and checks both sides: the value or
// error the caller gets, and the request the server recorded. A fixture gives each test a fresh
// server and client, and tables of statuses and bodies run through it with a canned reply for the
// path under test. Other tests use a refused address, a client without a handle, a stalling
// server, or replies built by hand and passed straight to the reply readers. The ticket below has
// 16 bytes, the shortest length accepted.
const std::string kTicket16 = "0123456789abcdef";

class ServerCalls : public testing::Test {
 protected:
  // Has to stay above client: members are built in the order they are declared, and client's
  // initializer asks this server for its origin.
  LocalServer server;
  SigninClient client = signin_http_client(server.origin());
};

// Without an argument signin_http_client takes the origin from the build settings. The user agent
// is also expected in the request test below, so the two change together.
TEST(SigninClientSettings, UsesTheSigninSettings) {
  const SigninClient client = signin_http_client();
  EXPECT_EQ(client.origin, vemra::build::PLATFORM_ORIGIN);
  EXPECT_NE(client.handle, nullptr);
  EXPECT_EQ(client.connect_timeout, std::chrono::seconds(4));
  EXPECT_EQ(client.timeout, std::chrono::seconds(8));
  EXPECT_EQ(client.user_agent, "VemraDesktop-Signin/0.1.0");
}

struct StatusCase {
  int status;
  std::optional<NetError> error;  // nullopt: the ticket comes through
};

// Takes the fixture from ServerCalls and the parameter from WithParamInterface; TestWithParam
// would bring in a second testing::Test base.
class StatusTable : public ServerCalls, public testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTable, MapsStatus) {
  const StatusCase& c = GetParam();
  // Each status comes with the same valid ticket body, so the outcome depends on the status alone:
  // a 401 with a good ticket inside is still Rejected.
  server.answer("/api/sso/ticket", {.status = c.status, .body = "{\"ticket\":\"" + kTicket16 + "\"}"});
  const auto ticket = mint_ticket(client, "token");
  if (!c.error) {
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket.value(), kTicket16);
  } else {
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), *c.error);
  }
}

// 200 and 201 let the ticket through, 401 and 403 give Rejected, and the other statuses here, the
// redirect included, give Unavailable.
INSTANTIATE_TEST_SUITE_P(Signin, StatusTable,
                         testing::Values(StatusCase{200, std::nullopt}, StatusCase{201, std::nullopt},
                                         StatusCase{302, NetError::Unavailable},
                                         StatusCase{400, NetError::Unavailable},
                                         StatusCase{401, NetError::Rejected},
                                         StatusCase{403, NetError::Rejected},
                                         StatusCase{404, NetError::Unavailable},
                                         StatusCase{500, NetError::Unavailable}),
                         [](const auto& info) { return std::to_string(info.param.status); });

TEST_F(ServerCalls, RedirectIsNotFollowed) {
  server.answer("/api/sso/ticket", {.status = 302, .body = ""});
  EXPECT_EQ(mint_ticket(client, "token").error(), NetError::Unavailable);
  EXPECT_EQ(server.requests().size(), 1u);
}

// A body sent with status 200 and whether the call takes it. Three suites share this type, and a
// refused body is expected as BadReply in each.
struct ReplyCase {
  const char* name;
  std::string body;
  bool accepted;
};

// Names have to be unique within one suite, so complete can stand in two of them.
std::string reply_name(const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; }

class TicketReplies : public ServerCalls, public testing::WithParamInterface<ReplyCase> {};

TEST_P(TicketReplies, ChecksMembers) {
  server.answer("/api/sso/ticket", {.status = 200, .body = GetParam().body});
  const auto ticket = mint_ticket(client, "token");
  ASSERT_EQ(ticket.ok(), GetParam().accepted);
  if (!ticket.ok()) {
    EXPECT_EQ(ticket.error(), NetError::BadReply);
  }
}

// A ticket must be a JSON string of at least 16 bytes: 0123456789abcdef passes, and the same text
// without its first character is refused. The number has 19 digits, so its type refuses it and not
// its length.
INSTANTIATE_TEST_SUITE_P(
    Signin, TicketReplies,
    testing::Values(ReplyCase{"ticket_16_bytes", "{\"ticket\":\"" + kTicket16 + "\"}", true},
                    ReplyCase{"ticket_15_bytes", "{\"ticket\":\"" + kTicket16.substr(1) + "\"}", false},
                    ReplyCase{"ticket_number", "{\"ticket\":1234567890123456789}", false},
                    ReplyCase{"ticket_missing", "{\"other\":\"" + kTicket16 + "\"}", false},
                    ReplyCase{"extra_members_ignored", "{\"a\":[1],\"ticket\":\"" + kTicket16 + "\"}", true},
                    ReplyCase{"array_body", "[\"" + kTicket16 + "\"]", false},
                    ReplyCase{"html_body", "<html><body>sign in</body></html>", false},
                    ReplyCase{"empty_body", "", false}),
    reply_name);

class ExchangeReplies : public ServerCalls, public testing::WithParamInterface<ReplyCase> {};

// The session texts have no 16-byte minimum as the ticket has: the one-letter refresh token r is
// accepted.
TEST_P(ExchangeReplies, ChecksMembers) {
  server.answer("/api/sso/client-session", {.status = 200, .body = GetParam().body});
  const auto session = exchange_ticket(client, "ticket");
  ASSERT_EQ(session.ok(), GetParam().accepted);
  if (session.ok()) {
    EXPECT_EQ(session.value().user_id, "u1");
    EXPECT_EQ(session.value().token, " t ");  // used as given, not trimmed
    EXPECT_EQ(session.value().refresh_token, "r");
  } else {
    EXPECT_EQ(session.error(), NetError::BadReply);
  }
}

// The user id sits inside the user object and must be a non-empty string. A null does not pass for
// a text, while an unknown member such as name is passed over.
INSTANTIATE_TEST_SUITE_P(
    Signin, ExchangeReplies,
    testing::Values(
        ReplyCase{"complete", R"({"user":{"id":"u1","name":"x"},"token":" t ","refreshToken":"r"})", true},
        ReplyCase{"user_id_number", R"({"user":{"id":7},"token":" t ","refreshToken":"r"})", false},
        ReplyCase{"user_id_empty", R"({"user":{"id":""},"token":" t ","refreshToken":"r"})", false},
        ReplyCase{"user_not_object", R"({"user":"u1","token":" t ","refreshToken":"r"})", false},
        ReplyCase{"user_missing", R"({"token":" t ","refreshToken":"r"})", false},
        ReplyCase{"token_missing", R"({"user":{"id":"u1"},"refreshToken":"r"})", false},
        ReplyCase{"refresh_token_null", R"({"user":{"id":"u1"},"token":" t ","refreshToken":null})", false}),
    reply_name);

class RefreshReplies : public ServerCalls, public testing::WithParamInterface<ReplyCase> {};

// The accepted refresh reply holds the two tokens and no user, unlike the reply to a ticket
// exchange.
TEST_P(RefreshReplies, ChecksMembers) {
  server.answer("/api/auth/refresh", {.status = 200, .body = GetParam().body});
  const auto session = refresh_session(client, "old-refresh-token");
  ASSERT_EQ(session.ok(), GetParam().accepted);
  if (session.ok()) {
    EXPECT_EQ(session.value().token, "t");
    EXPECT_EQ(session.value().refresh_token, "r");
  } else {
    EXPECT_EQ(session.error(), NetError::BadReply);
  }
}

// White space around the body is allowed. One byte that is not UTF-8 spoils the reply, even where
// the JSON around it is well formed.
INSTANTIATE_TEST_SUITE_P(
    Signin, RefreshReplies,
    testing::Values(ReplyCase{"complete", R"({"token":"t","refreshToken":"r"})", true},
                    ReplyCase{"white_space_around_body", " \n{\"token\":\"t\",\"refreshToken\":\"r\"} ", true},
                    ReplyCase{"refresh_token_missing", R"({"token":"t"})", false},
                    ReplyCase{"token_number", R"({"token":1,"refreshToken":"r"})", false},
                    ReplyCase{"not_utf8", "{\"token\":\"\xFF\",\"refreshToken\":\"r\"}", false}),
    reply_name);

TEST_F(ServerCalls, RequestsAreCompactJsonPostsInNameOrder) {
  server.answer("/api/auth/refresh", {.body = R"({"token":"t","refreshToken":"r"})"});
  server.answer("/api/sso/client-session", {.body = R"({"user":{"id":"u"},"token":"t","refreshToken":"r"})"});
  server.answer("/api/sso/ticket", {.body = "{\"ticket\":\"" + kTicket16 + "\"}"});
  server.answer("/api/auth/logout", {.body = "{}"});

  // The calls run one after another, so the server records them in this order and entry i belongs
  // to expected[i].
  ASSERT_TRUE(refresh_session(client, "refresh/1"));
  // The quotes in the ticket must arrive escaped, which shows that the text is written as JSON and
  // not pasted in.
  ASSERT_TRUE(exchange_ticket(client, "ticket \"q\""));
  ASSERT_TRUE(mint_ticket(client, "session-token"));
  // Gives nothing to check here; the recorded request is the proof that it was sent.
  logout_everywhere(client, "refresh/2");

  const auto seen = server.requests();
  // Stops the test on another count, so the loop below cannot read past the four expected entries.
  ASSERT_EQ(seen.size(), 4u);
  // Bodies are compared as text, so member order counts: everywhere stands before refreshToken.
  const std::pair<const char*, const char*> expected[] = {
      {"/api/auth/refresh", R"({"refreshToken":"refresh/1"})"},
      {"/api/sso/client-session", R"({"ticket":"ticket \"q\""})"},
      {"/api/sso/ticket", R"({"panel":"ferlu-desktop"})"},
      {"/api/auth/logout", R"({"everywhere":true,"refreshToken":"refresh/2"})"},
  };
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(seen[i].method, "POST");
    EXPECT_EQ(seen[i].path, expected[i].first);
    EXPECT_EQ(seen[i].body, expected[i].second);
    EXPECT_EQ(seen[i].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[i].header("User-Agent"), "VemraDesktop-Signin/0.1.0");
    // Only the ticket call carries the session token.
    const auto expected_auth = i == 2 ? std::optional<std::string>("Bearer session-token") : std::nullopt;
    // nullopt matches a missing header. An Authorization header with an empty value would fail
    // here.
    EXPECT_EQ(seen[i].header("Authorization"), expected_auth);
  }
}

// An empty token is not stopped on the client's side; the request goes out and the server's 401
// decides.
TEST_F(ServerCalls, EmptyTokenStillSendsBearerHeader) {
  server.answer("/api/sso/ticket", {.status = 401});
  EXPECT_EQ(mint_ticket(client, "").error(), NetError::Rejected);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer");  // the server drops the trailing space
}

TEST_F(ServerCalls, TokenThatCannotBeAHeaderIsNotSent) {
  server.answer("/api/sso/ticket", {.body = "{\"ticket\":\"" + kTicket16 + "\"}"});
  // A line break would end the header, and the rest of the first token would stand as a header of
  // its own. The explicit length 3 keeps the NUL inside its text; built from the bare literal, the
  // string would end after a.
  for (const std::string& token : std::vector<std::string>{"a\nInjected: 1", "a\rb", std::string("a\0b", 3), "a\x01", "a\x7F"}) {
    const auto ticket = mint_ticket(client, token);
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), NetError::Unavailable);
  }
  // Has to be checked before the tab case, which does send a request and brings the count to 1.
  EXPECT_TRUE(server.requests().empty());
  // A tab may stand in a header.
  EXPECT_TRUE(mint_ticket(client, "a\tb"));
  EXPECT_EQ(server.requests().size(), 1u);
}

// The refresh token travels in a JSON body, which has to be UTF-8, so the call gives up before
// anything is sent.
TEST_F(ServerCalls, TextThatIsNotUtf8IsNotSent) {
  EXPECT_EQ(refresh_session(client, "\xFF\xFE").error(), NetError::Unavailable);
  EXPECT_TRUE(server.requests().empty());
}

// Ticket, user id and tokens pass through both calls while the streams are captured. Asking for
// empty output covers them all without a search for each one.
TEST_F(ServerCalls, NothingReachesTheStandardStreams) {
  server.answer("/api/sso/ticket", {.body = "{\"ticket\":\"secret-ticket-0123456\"}"});
  server.answer("/api/sso/client-session",
                {.body = R"({"user":{"id":"user-secret"},"token":"tok-secret","refreshToken":"ref-secret"})"});
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mint_ticket(client, "bearer-secret"));
  ASSERT_TRUE(exchange_ticket(client, "secret-ticket-0123456"));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
}

// Refusal comes back without waiting out a time-out, so this case need not stand with the slow
// ones.
TEST(ServerCallsOffline, RefusedConnectionIsUnavailable) {
  SigninClient client = signin_http_client(signin_test::refused_origin());
  EXPECT_EQ(refresh_session(client, "r").error(), NetError::Unavailable);
  EXPECT_EQ(exchange_ticket(client, "t").error(), NetError::Unavailable);
  EXPECT_EQ(mint_ticket(client, "t").error(), NetError::Unavailable);
  logout_everywhere(client, "r");  // ignored
}

TEST(ServerCallsOffline, ClientWithoutHandleIsUnavailable) {
  SigninClient client{.origin = "http://127.0.0.1:9"};
  EXPECT_EQ(mint_ticket(client, "t").error(), NetError::Unavailable);
}

// Success runs from 200 to 299: 199 and 300 give Unavailable although their bodies are valid. A
// body not read to its end is BadReply even if the part at hand parses. An array is let through at
// this level; the ticket reader is what asks for an object.
TEST(ReadJsonReply, MapsWithoutNetwork) {
  EXPECT_EQ(read_json_reply({.status = 401, .body = "{}", .body_read = true}).error(), NetError::Rejected);
  EXPECT_EQ(read_json_reply({.status = 299, .body = "[]", .body_read = true}).value(), nlohmann::json::array());
  EXPECT_EQ(read_json_reply({.status = 200, .body = "{}", .body_read = false}).error(), NetError::BadReply);
  EXPECT_EQ(read_json_reply({.status = 199, .body = "{}", .body_read = true}).error(), NetError::Unavailable);
  EXPECT_EQ(read_json_reply({.status = 300, .body = "{}", .body_read = true}).error(), NetError::Unavailable);
}

// A reply nested deeper than 512 levels is read as an unreadable one: later writing or
// walking of the value would recurse once per level.
TEST(ReadJsonReply, NestingPast512LevelsIsABadReply) {
  // Builds arrays inside one another: nested(2) is [[]].
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(read_json_reply({.status = 200, .body = nested(512), .body_read = true}));
  // 513 is the first refused depth. At 60000 a reader that recursed without a limit could run out
  // of stack.
  for (int levels : {513, 60000}) {
    EXPECT_EQ(read_json_reply({.status = 200, .body = nested(levels), .body_read = true}).error(), NetError::BadReply);
  }
  // The deep value sits in a member the ticket does not need, beside a valid ticket, so the limit
  // holds for the whole reply.
  const std::string deep_member = "{\"ticket\":\"" + kTicket16 + "\",\"x\":" + nested(600) + "}";
  EXPECT_EQ(read_ticket_reply({.status = 200, .body = deep_member, .body_read = true}).error(), NetError::BadReply);
  // The same ticket without the deep member is accepted, so depth alone caused the refusal above.
  EXPECT_EQ(read_ticket_reply({.status = 200, .body = "{\"ticket\":\"" + kTicket16 + "\"}", .body_read = true}).value(),
            kTicket16);
}

// A status that is not 2xx is answered from the headers: a body that never
// comes is not waited for.
TEST(ServerCallsBody, OtherStatusDoesNotReadBody) {
  for (const int status : {302, 401, 500}) {
    signin_test::StallingServer server(signin_test::StallingServer::headers_then_stall(status));
    SigninClient client = signin_http_client(server.origin());
    client.timeout = std::chrono::minutes(10);  // reading the body would hang the test
    // Runs on another thread so that the test can stop waiting after 60 s. The future's destructor
    // blocks until the call ends, which is why the server is released before the assertion that
    // may leave the loop.
    auto call = std::async(std::launch::async, [&] { return mint_ticket(client, "t"); });
    const bool answered = call.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    server.release();  // ends a stalled call, so a failure cannot hang here
    ASSERT_TRUE(answered) << status;
    EXPECT_EQ(call.get().error(), status == 401 ? NetError::Rejected : NetError::Unavailable);
  }
}

}  // namespace
