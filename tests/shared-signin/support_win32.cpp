// The Windows tests' client of signin_test_server.py, over WinHTTP of its own.
#include <windows.h>
#include <winhttp.h>

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support.h"

#include <fcntl.h>
#include <io.h>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "test_server.h"

#ifndef SIGNIN_LOCK_HELPER
#error "SIGNIN_LOCK_HELPER must name the lock helper program"
#endif

namespace signin_test {
namespace {

// Read from the environment on each call. Unset and empty are refused alike, so a test started on
// its own stops with this message instead of failing later on a bad port.
std::string server_origin() {
  const char* origin = std::getenv("SIGNIN_TEST_SERVER");
  if (!origin || !*origin) throw std::runtime_error("run through signin_test_server.py");
  return origin;
}

// Widens byte by byte, which is right for ASCII only: a UTF-8 letter of two bytes would become two
// wrong characters.
std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Closes its handle at the end of the scope and accepts null, so control() can build its chain
// without a check after each step. Do not copy one: both copies would close the same handle.
struct Internet {
  HINTERNET h;
  ~Internet() {
    if (h) WinHttpCloseHandle(h);
  }
};

std::string to_hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: a negative char would index outside kHex. Byte 0xC3 gives kHex[12]
  // and kHex[3], "c3".
  for (const unsigned char b : bytes) hex += {kHex[b >> 4], kHex[b & 0xF]};
  return hex;
}

// Takes two digits at a time, so "c3a9" gives the bytes C3 A9. A last digit without a partner is
// dropped, and a pair that stoi cannot parse throws.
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
  // The three handles depend on each other in this order, and destruction runs in reverse:
  // request, connection, session. A null at one step passes down to the request, where a single
  // check catches it.
  Internet session{WinHttpOpen(L"signin-test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0)};
  Internet connection{session.h ? WinHttpConnect(session.h, L"127.0.0.1", port, 0) : nullptr};
  Internet request{connection.h ? WinHttpOpenRequest(connection.h, wide(method).c_str(), wide(path).c_str(), nullptr,
                                                     nullptr, nullptr, 0)
                                : nullptr};
  // A header length of -1 lets WinHTTP measure the null-terminated text itself. The body goes out
  // whole in this call, so its length and the total length are the same number.
  if (!request.h ||
      !WinHttpSendRequest(request.h, L"Content-Type: application/json\r\n", static_cast<DWORD>(-1L),
                          const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                          static_cast<DWORD>(body.size()), 0) ||
      !WinHttpReceiveResponse(request.h, nullptr))
    throw std::runtime_error("the test server does not answer " + path);
  // The body may come in several pieces; a read of 0 bytes marks its end.
  std::string reply;
  char buffer[4096];
  DWORD n = 0;
  while (WinHttpReadData(request.h, buffer, sizeof buffer, &n) && n > 0) reply.append(buffer, n);
  return reply;
}

// Header names are compared without regard to case, as HTTP requires. If several match, the first
// in the container's order is returned.
std::optional<std::string> SeenRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (_stricmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

// id_ is declared before origin_ and so is initialized first, which origin_ relies on. Instance 7
// gets the server's origin followed by "/i7", and that prefix keeps its requests apart from other
// instances'.
LocalServer::LocalServer() : id_(new_instance()), origin_(server_origin() + "/i" + std::to_string(id_)) {}

void LocalServer::answer(const std::string& path, CannedReply reply) {
  // The body travels as hex because a JSON text must be UTF-8 and dump() throws on other bytes,
  // while a canned reply may hold any.
  const nlohmann::json request = {
      {"path", path}, {"status", reply.status}, {"body_hex", to_hex(reply.body)}, {"content_type", reply.content_type}};
  control("POST", "/__answer/" + std::to_string(id_), request.dump());
}

std::vector<SeenRequest> LocalServer::requests() const {
  std::vector<SeenRequest> seen;
  for (const auto& item : nlohmann::json::parse(control("GET", "/__requests/" + std::to_string(id_)))) {
    // Bodies come back in hex too, and each header is a pair of name and value. Every call asks
    // the server afresh, so the result is a snapshot of that moment.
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

// The behaviour is set before the constructor returns, so the first connection to origin() already
// meets it.
StallingServer::StallingServer(Behaviour behaviour)
    : id_(new_instance()), origin_(server_origin() + "/i" + std::to_string(id_)) {
  control("POST", "/__stall/" + std::to_string(id_),
          nlohmann::json{{"answer", behaviour.answer}, {"status", behaviour.status}}.dump());
}

// Frees connections that a test left hanging. After an explicit release() the server gets the same
// request a second time.
StallingServer::~StallingServer() { release(); }

void StallingServer::release() { control("POST", "/__release/" + std::to_string(id_)); }

TempDir::TempDir() {
  static int counter = 0;
  // The process id separates test programs running at once, and the counter separates directories
  // within one: the first ends in "-0", the next in "-1".
  path_ = std::filesystem::temp_directory_path() /
          ("vemra-signin-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports a file that is still open here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The helpers' process handles by id: the header keeps only the id.
std::mutex helpers_mutex;
// Each handle is owned by this map from Helper's constructor to its destructor. While it stays
// open, Windows does not give the process id to another process, so the id remains a sound key.
std::map<pid_t, HANDLE> helper_processes;

HANDLE process_of(pid_t pid) {
  // The lock covers the lookup alone; callers wait on the process after it is released, so one
  // slow helper does not block the others.
  std::lock_guard guard(helpers_mutex);
  return helper_processes.at(pid);
}

}  // namespace

Helper::Helper(const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .bInheritHandle = TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // CreatePipe made both ends inheritable, but only the write end is meant for the child.
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  // The helper is built next to the test.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const auto program = std::filesystem::path(self).parent_path() / SIGNIN_LOCK_HELPER;
  // Quotes keep a path or argument with spaces in one piece. Arguments must hold no quotes of
  // their own, as nothing escapes them.
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const auto& arg : args) line += L" \"" + std::filesystem::path(arg).wstring() + L"\"";
  STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW), .dwFlags = STARTF_USESTDHANDLES};
  startup.hStdOutput = write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the mutable line.data(). Handle
  // inheritance must be TRUE for the child to receive the pipe.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
    throw std::runtime_error("the lock helper does not start");
  // Our copy of the write end has to go: while it is open, read_line() would never see the end of
  // the output after the helper exits.
  CloseHandle(write);
  CloseHandle(info.hThread);
  pid_ = static_cast<pid_t>(info.dwProcessId);
  {
    std::lock_guard guard(helpers_mutex);
    helper_processes[pid_] = info.hProcess;
  }
  // Ownership of the read handle passes to the descriptor and then to out_, so fclose() closes all
  // of it and CloseHandle must not be called on it.
  out_ = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(read), _O_RDONLY), "r");
}

Helper::~Helper() {
  // A helper that was not waited for is ended first. Its map entry is erased last because
  // kill_hard() and wait() look the handle up there.
  if (!waited_) kill_hard();
  if (out_) std::fclose(out_);
  std::lock_guard guard(helpers_mutex);
  CloseHandle(helper_processes.at(pid_));
  helper_processes.erase(pid_);
}

// An empty result means the end of the output or a blank line. A line of more than 255 characters
// comes back in pieces over several calls.
std::string Helper::read_line() {
  char buffer[256];
  if (!std::fgets(buffer, sizeof buffer, out_)) return {};
  std::string line = buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

int Helper::wait() {
  // The exit code is kept after the first wait, so later calls return at once with the same value.
  if (!waited_) {
    const HANDLE process = process_of(pid_);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    status_ = static_cast<int>(code);
    waited_ = true;
  }
  return status_;
}

void Helper::kill_hard() {
  // Under load Wine can be slow to end a process: ask again rather than wait for ever.
  const HANDLE process = process_of(pid_);
  // The zero timeout only asks whether the process still runs. One that has already ended keeps
  // its own exit code; otherwise wait() reports 137.
  while (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process, 137);
    if (WaitForSingleObject(process, 5000) == WAIT_TIMEOUT)
      std::fprintf(stderr, "lock helper %d still running after TerminateProcess (error %lu)\n", static_cast<int>(pid_),
                   GetLastError());
  }
  wait();
}

void age_file(const std::filesystem::path& path, std::chrono::milliseconds age) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  // FILETIME counts units of 100 ns, hence the division: an age of 1500 ms takes off 15,000,000
  // ticks.
  const auto ticks = static_cast<std::int64_t>((std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
                     std::chrono::duration_cast<std::chrono::nanoseconds>(age).count() / 100;
  const FILETIME when{.dwLowDateTime = static_cast<DWORD>(ticks), .dwHighDateTime = static_cast<DWORD>(ticks >> 32)};
  // OPEN_EXISTING means a missing file is not created but ends in the exception below. The sharing
  // flags let others go on reading, writing or deleting the file meanwhile.
  const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The null leaves the creation time as it is; last access and last write both get the aged time.
  const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, &when, &when);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!set) throw std::runtime_error("SetFileTime failed");
}

// Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace signin_test
