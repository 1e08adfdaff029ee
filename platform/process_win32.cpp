#include "platform/process.h"

#include <windows.h>

#include <thread>
#include <utility>

#include "platform/os_error.h"
#include "platform/text_win32.h"
#include "platform/windows_command_line.h"

namespace vemra::platform {
namespace {

// Owns one kernel handle.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle = nullptr) {
    if (handle_) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

int last_error() { return static_cast<int>(GetLastError()); }

// The handles a child gets as its standard streams, each made inheritable for it alone.
struct ChildStreams {
  Handle input;
  Handle output;
  Handle error;
  Handle stdout_read;  // our ends of captured streams
  Handle stderr_read;
};

int inheritable_copy(HANDLE source, Handle& copy) {
  if (!source || source == INVALID_HANDLE_VALUE) return 0;  // the shell has none: nor does the child
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &duplicate, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return last_error();
  copy.reset(duplicate);
  return 0;
}

int open_null(DWORD access, Handle& handle) {
  SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .bInheritHandle = TRUE};
  HANDLE null = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (null == INVALID_HANDLE_VALUE) return last_error();
  handle.reset(null);
  return 0;
}

int route_input(Input mode, Handle& input) {
  switch (mode) {
    case Input::inherit:
      return inheritable_copy(GetStdHandle(STD_INPUT_HANDLE), input);
    case Input::null_device:
      return open_null(GENERIC_READ, input);
    case Input::closed:
      return 0;
  }
  return 0;
}

int route_output(DWORD which, Output mode, bool allow_capture, Handle& child_end, Handle& our_end) {
  if (mode == Output::inherit) return inheritable_copy(GetStdHandle(which), child_end);
  if (mode == Output::capture && allow_capture) {
    SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .bInheritHandle = TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return last_error();
    our_end.reset(read);
    child_end.reset(write);
    // Our end stays with us.
    if (!SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0)) return last_error();
    return 0;
  }
  return open_null(GENERIC_WRITE, child_end);
}

// Limits what the child inherits to the handles named: handles another thread made inheritable
// at the same time (its pipes) stay out, or that thread's reader would wait on a stranger.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
  ~InheritList() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;

  int build() {
    if (handles_.empty()) return 0;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return last_error();
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr))
      return last_error();
    return 0;
  }
  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }
  bool inherits() const { return !handles_.empty(); }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

struct Started {
  Handle process;
  Handle stdout_pipe;  // read ends, valid only for captured streams
  Handle stderr_pipe;
};

bool holds_nul(const std::vector<std::string>& argv) {
  for (const std::string& arg : argv)
    if (arg.find('\0') != std::string::npos) return true;
  return false;
}

Result<Started> spawn(const std::vector<std::string>& argv, const ProcessOptions& options,
                      bool allow_capture) {
  // A NUL would end the argument where the child reads it: refused, as the POSIX build does.
  if (argv.empty() || argv[0].empty() || holds_nul(argv)) return Failure{os_error_text(ERROR_INVALID_PARAMETER)};
  ChildStreams streams;
  int failure = route_input(options.stdin_mode, streams.input);
  if (!failure)
    failure = route_output(STD_OUTPUT_HANDLE, options.stdout_mode, allow_capture, streams.output,
                           streams.stdout_read);
  if (!failure)
    failure = route_output(STD_ERROR_HANDLE, options.stderr_mode, allow_capture, streams.error,
                           streams.stderr_read);
  if (failure) return Failure{os_error_text(failure)};

  std::vector<HANDLE> inherited;
  for (const Handle* handle : {&streams.input, &streams.output, &streams.error})
    if (handle->get()) inherited.push_back(handle->get());
  InheritList inherit(std::move(inherited));
  if (int err = inherit.build()) return Failure{os_error_text(err)};

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = streams.input.get();
  startup.StartupInfo.hStdOutput = streams.output.get();
  startup.StartupInfo.hStdError = streams.error.get();
  startup.lpAttributeList = inherit.list();

  // The shell's own work runs without a console window; a program of the user's starts as
  // Explorer would start it.
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options.no_console ? CREATE_NO_WINDOW : 0) |
                (inherit.list() ? EXTENDED_STARTUPINFO_PRESENT : 0);
  std::wstring line = to_wide(windows_command_line(argv));
  PROCESS_INFORMATION info{};
  // No application name: the program is found as Windows finds the first word of a command
  // line (the shell's folder, the current folder, the system folders, then PATH; ".exe" added).
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit.inherits() ? TRUE : FALSE, flags,
                      nullptr, nullptr, &startup.StartupInfo, &info))
    return Failure{os_error_text(last_error())};
  CloseHandle(info.hThread);
  Started started;
  started.process.reset(info.hProcess);
  started.stdout_pipe = std::move(streams.stdout_read);
  started.stderr_pipe = std::move(streams.stderr_read);
  return started;
}

int wait_for_exit(const Handle& process) {
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return -1;
  return static_cast<int>(code);
}

void drain(Handle& pipe, std::string& text) {
  char buffer[65536];
  DWORD n = 0;
  // Ends when the child and everything it passed the pipe to have closed it.
  while (pipe.get() && ReadFile(pipe.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
  pipe.reset();
}

// Reads both pipes together, so a child filling one of them never blocks.
void collect(Handle& out, Handle& err, ProcessOutput& output) {
  if (!err.get()) return drain(out, output.stdout_text);
  if (!out.get()) return drain(err, output.stderr_text);
  std::thread err_reader([&] { drain(err, output.stderr_text); });
  drain(out, output.stdout_text);
  err_reader.join();
}

}  // namespace

Result<ProcessOutput> run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  auto started = spawn(argv, options, true);
  if (!started) return started.failure();
  ProcessOutput output;
  collect(started.value().stdout_pipe, started.value().stderr_pipe, output);
  output.exit_code = wait_for_exit(started.value().process);
  return output;
}

Result<int> run_and_wait(const std::vector<std::string>& argv, const ProcessOptions& options) {
  auto started = spawn(argv, options, false);
  if (!started) return started.failure();
  return wait_for_exit(started.value().process);
}

Status start_detached(const std::vector<std::string>& argv, const ProcessOptions& options) {
  // Windows keeps no zombies: closing our handle is all that is owed.
  auto started = spawn(argv, options, false);
  if (!started) return started.failure();
  return ok_status();
}

}  // namespace vemra::platform
