#include "shared-signin/server_calls.h"

#include "json_post.h"

namespace vemra::shared_signin {

bool header_safe(std::string_view value) {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

namespace {

// The member as a string, or nothing when missing or of another type.
std::optional<std::string> string_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The status and body rules, then the members `take` reads from the reply's object.
template <class T, class Take>
Expected<T, NetError> read_reply(const Reply& reply, Take take) {
  auto value = read_json_reply(reply);
  if (!value) return fail(value.error());
  if (!value.value().is_object()) return fail(NetError::BadReply);
  std::optional<T> taken = take(value.value());
  if (!taken) return fail(NetError::BadReply);
  return std::move(*taken);
}

// Counts how deep the text nests and stops past kMaxReplyDepth; everything else is the
// parser's business.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++depth_ <= kMaxReplyDepth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return ++depth_ <= kMaxReplyDepth; }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int depth_ = 0;
};

}  // namespace

Expected<nlohmann::json, NetError> read_json_reply(const Reply& reply) {
  if (reply.status == 401 || reply.status == 403) return fail(NetError::Rejected);
  if (!is_2xx(reply.status)) return fail(NetError::Unavailable);
  if (!reply.body_read) return fail(NetError::BadReply);
  // A reply nested deeper than any real one is no answer: whatever later walks or writes the
  // value would recurse once per level.
  DepthCheck depth;
  if (!nlohmann::json::sax_parse(reply.body, &depth)) return fail(NetError::BadReply);
  auto value = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail(NetError::BadReply);
  return value;
}

Expected<RefreshedSession, NetError> read_refresh_reply(const Reply& reply) {
  return read_reply<RefreshedSession>(reply, [](const nlohmann::json& value) -> std::optional<RefreshedSession> {
    auto token = string_member(value, "token");
    auto refresh = string_member(value, "refreshToken");
    if (!token || !refresh) return std::nullopt;
    return RefreshedSession{std::move(*token), std::move(*refresh)};
  });
}

Expected<ClientSession, NetError> read_session_reply(const Reply& reply) {
  return read_reply<ClientSession>(reply, [](const nlohmann::json& value) -> std::optional<ClientSession> {
    const auto user = value.find("user");
    if (user == value.end() || !user->is_object()) return std::nullopt;
    auto id = string_member(*user, "id");
    auto token = string_member(value, "token");
    auto refresh = string_member(value, "refreshToken");
    if (!id || id->empty() || !token || !refresh) return std::nullopt;
    return ClientSession{std::move(*id), std::move(*token), std::move(*refresh)};
  });
}

Expected<std::string, NetError> read_ticket_reply(const Reply& reply) {
  return read_reply<std::string>(reply, [](const nlohmann::json& value) -> std::optional<std::string> {
    auto ticket = string_member(value, "ticket");
    if (!ticket || ticket->size() < 16) return std::nullopt;
    return ticket;
  });
}

Expected<RefreshedSession, NetError> refresh_session(SigninClient& client,
                                                     std::string_view refresh_token) {
  const auto reply = post_json(client, {.path = "/api/auth/refresh", .body = {{"refreshToken", refresh_token}}});
  if (!reply) return fail(NetError::Unavailable);
  return read_refresh_reply(*reply);
}

Expected<ClientSession, NetError> exchange_ticket(SigninClient& client, std::string_view ticket) {
  const auto reply = post_json(client, {.path = "/api/sso/client-session", .body = {{"ticket", ticket}}});
  if (!reply) return fail(NetError::Unavailable);
  return read_session_reply(*reply);
}

Expected<std::string, NetError> mint_ticket(SigninClient& client, std::string_view token) {
  const auto reply =
      post_json(client, {.path = "/api/sso/ticket", .body = {{"panel", "ferlu-desktop"}}, .bearer = token});
  if (!reply) return fail(NetError::Unavailable);
  return read_ticket_reply(*reply);
}

void logout_everywhere(SigninClient& client, std::string_view refresh_token) {
  // The sign-out goes on whatever the server answers: a server that cannot be reached leaves the
  // refresh token to expire, and this device forgets it all the same.
  (void)post_json(client, {.path = "/api/auth/logout",
                           .body = {{"everywhere", true}, {"refreshToken", refresh_token}},
                           .read_body = false});
}

}  // namespace vemra::shared_signin
