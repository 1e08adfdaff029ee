// Servers that stall: each case waits out the client's 8 s time-out.
#include <gtest/gtest.h>

#include "shared-signin/server_calls.h"
#include "test_server.h"

using namespace vemra::shared_signin;
using signin_test::StallingServer;

namespace {

// Tells apart two ways a stalled server ends a call: with no answer at all the error is
// Unavailable, but once a 200 has come and the body stalls, it is BadReply.
TEST(ServerCallsSlow, ServerThatNeverAnswersIsUnavailable) {
  StallingServer server(StallingServer::never_answers());
  SigninClient client = signin_http_client(server.origin());
  EXPECT_EQ(exchange_ticket(client, "ticket").error(), NetError::Unavailable);
}

TEST(ServerCallsSlow, BodyThatNeverEndsIsBadReply) {
  StallingServer server(StallingServer::headers_then_stall(200));
  SigninClient client = signin_http_client(server.origin());
  EXPECT_EQ(mint_ticket(client, "token").error(), NetError::BadReply);
}

}  // namespace
