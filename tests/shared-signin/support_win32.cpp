// The Windows tests' client of signin_test_server.py, over WinHTTP of its own.
#include <windows.h>
#include <winhttp.h>

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "test_server.h"

namespace signin_test {
namespace {

std::string server_origin() {
  const char* origin = std::getenv("SIGNIN_TEST_SERVER");
  if (!origin || !*origin) throw std::runtime_error("run through signin_test_server.py");
  return origin;
}

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

struct Internet {
  HINTERNET h;
  ~Internet() {
    if (h) WinHttpCloseHandle(h);
  }
};

std::string to_hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char b : bytes) hex += {kHex[b >> 4], kHex[b & 0xF]};
  return hex;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

int new_instance() { return nlohmann::json::parse(control("POST", "/__new")).at("id").get<int>(); }

}  // namespace

std::string control(const std::string& method, const std::string& path, const std::string& body) {
  const std::string origin = server_origin();
  const INTERNET_PORT port = static_cast<INTERNET_PORT>(std::stoi(origin.substr(origin.rfind(':') + 1)));
  Internet session{WinHttpOpen(L"signin-test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0)};
  Internet connection{session.h ? WinHttpConnect(session.h, L"127.0.0.1", port, 0) : nullptr};
  Internet request{connection.h ? WinHttpOpenRequest(connection.h, wide(method).c_str(), wide(path).c_str(), nullptr,
                                                     nullptr, nullptr, 0)
                                : nullptr};
  if (!request.h ||
      !WinHttpSendRequest(request.h, L"Content-Type: application/json\r\n", static_cast<DWORD>(-1L),
                          const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                          static_cast<DWORD>(body.size()), 0) ||
      !WinHttpReceiveResponse(request.h, nullptr))
    throw std::runtime_error("the test server does not answer " + path);
  std::string reply;
  char buffer[4096];
  DWORD n = 0;
  while (WinHttpReadData(request.h, buffer, sizeof buffer, &n) && n > 0) reply.append(buffer, n);
  return reply;
}

std::optional<std::string> SeenRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (_stricmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

LocalServer::LocalServer() : id_(new_instance()), origin_(server_origin() + "/i" + std::to_string(id_)) {}

void LocalServer::answer(const std::string& path, CannedReply reply) {
  const nlohmann::json request = {
      {"path", path}, {"status", reply.status}, {"body_hex", to_hex(reply.body)}, {"content_type", reply.content_type}};
  control("POST", "/__answer/" + std::to_string(id_), request.dump());
}

std::vector<SeenRequest> LocalServer::requests() const {
  std::vector<SeenRequest> seen;
  for (const auto& item : nlohmann::json::parse(control("GET", "/__requests/" + std::to_string(id_)))) {
    SeenRequest request{.method = item.at("method"), .path = item.at("path"),
                        .body = from_hex(item.at("body_hex").get<std::string>())};
    for (const auto& header : item.at("headers")) request.headers.emplace(header.at(0), header.at(1));
    seen.push_back(std::move(request));
  }
  return seen;
}

std::string refused_origin() {
  const auto port = nlohmann::json::parse(control("GET", "/__refused")).at("port").get<int>();
  return "http://127.0.0.1:" + std::to_string(port);
}

StallingServer::StallingServer(Behaviour behaviour)
    : id_(new_instance()), origin_(server_origin() + "/i" + std::to_string(id_)) {
  control("POST", "/__stall/" + std::to_string(id_),
          nlohmann::json{{"answer", behaviour.answer}, {"status", behaviour.status}}.dump());
}

StallingServer::~StallingServer() { release(); }

void StallingServer::release() { control("POST", "/__release/" + std::to_string(id_)); }

}  // namespace signin_test
