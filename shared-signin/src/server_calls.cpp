#include "shared-signin/server_calls.h"

#include "json_post.h"

namespace vemra::signin {

bool header_safe(std::string_view value) {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

namespace {

// Runs a call: sending, then the status and body rules, then the members.
template <class T, class Take>
Expected<T, NetError> call(SigninClient& client, const JsonPost& request, Take take) {
  const auto reply = post_json(client, request);
  if (!reply) return fail(NetError::Unavailable);
  auto value = read_json_reply(*reply);
  if (!value) return fail(value.error());
  if (!value.value().is_object()) return fail(NetError::BadReply);
  std::optional<T> taken = take(value.value());
  if (!taken) return fail(NetError::BadReply);
  return std::move(*taken);
}

// The member as a string, or nothing when missing or of another type.
std::optional<std::string> string_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Expected<nlohmann::json, NetError> read_json_reply(const Reply& reply) {
  if (reply.status == 401 || reply.status == 403) return fail(NetError::Rejected);
  if (!is_2xx(reply.status)) return fail(NetError::Unavailable);
  if (!reply.body_read) return fail(NetError::BadReply);
  auto value = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail(NetError::BadReply);
  return value;
}

Expected<RefreshedSession, NetError> refresh_session(SigninClient& client,
                                                     std::string_view refresh_token) {
  return call<RefreshedSession>(
      client, {.path = "/api/auth/refresh", .body = {{"refreshToken", refresh_token}}},
      [](const nlohmann::json& reply) -> std::optional<RefreshedSession> {
        auto token = string_member(reply, "token");
        auto refresh = string_member(reply, "refreshToken");
        if (!token || !refresh) return std::nullopt;
        return RefreshedSession{std::move(*token), std::move(*refresh)};
      });
}

Expected<ClientSession, NetError> exchange_ticket(SigninClient& client, std::string_view ticket) {
  return call<ClientSession>(
      client, {.path = "/api/sso/client-session", .body = {{"ticket", ticket}}},
      [](const nlohmann::json& reply) -> std::optional<ClientSession> {
        const auto user = reply.find("user");
        if (user == reply.end() || !user->is_object()) return std::nullopt;
        auto id = string_member(*user, "id");
        auto token = string_member(reply, "token");
        auto refresh = string_member(reply, "refreshToken");
        if (!id || id->empty() || !token || !refresh) return std::nullopt;
        return ClientSession{std::move(*id), std::move(*token), std::move(*refresh)};
      });
}

Expected<std::string, NetError> mint_ticket(SigninClient& client, std::string_view token) {
  return call<std::string>(
      client,
      {.path = "/api/sso/ticket", .body = {{"panel", "ferlu-desktop"}}, .bearer = token},
      [](const nlohmann::json& reply) -> std::optional<std::string> {
        auto ticket = string_member(reply, "ticket");
        if (!ticket || ticket->size() < 16) return std::nullopt;
        return ticket;
      });
}

void logout_everywhere(SigninClient& client, std::string_view refresh_token) {
  (void)post_json(client, {.path = "/api/auth/logout",
                           .body = {{"everywhere", true}, {"refreshToken", refresh_token}},
                           .read_body = false});
}

}  // namespace vemra::signin
