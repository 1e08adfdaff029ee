// Processes on Windows, against the compiled stand-in (standin_win32.cpp) and Wine's cmd.exe.
#include "platform/process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "tests/platform/standin_record_win32.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;
using testing::eventually;

const ProcessOptions kCaptureBoth{.stdout_mode = Output::capture, .stderr_mode = Output::capture};

// The stand-in is built next to this test.
std::string standin() { return (current_executable().value().parent_path() / "vemra-standin.exe").string(); }

std::vector<std::string> standin_argv(std::vector<std::string> args) {
  args.insert(args.begin(), standin());
  return args;
}

// After a failed start the test is marked as failed and goes on with an empty ProcessOutput.
ProcessOutput run_standin(std::vector<std::string> args, const ProcessOptions& options = kCaptureBoth) {
  auto result = run_process(standin_argv(std::move(args)), options);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? result.value() : ProcessOutput{};
}

// Owns a directory for the life of the object. The process id keeps test processes running side by
// side apart, and the counter keeps several folders of one process apart. The counter is a plain
// int, so folders are to be created from one thread at a time.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() / ("vemra-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                         std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // With an error_code, a failed deletion does not throw out of the destructor; Windows can
    // refuse to delete a program that is still running.
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// The wording of a system message depends on the language of Windows, so the test checks its form:
// some text, one blank, then the number.
TEST(OsErrorText, IsTheSystemsMessageAndTheNumberOnOneLine) {
  for (int code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER}) {
    std::string text = os_error_text(code);
    std::string suffix = " (os error " + std::to_string(code) + ")";
    // This has to be an ASSERT: with a text no longer than the suffix, the unsigned subtractions
    // below would wrap around.
    ASSERT_GT(text.size(), suffix.size()) << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    // Looks at the last character of the message itself. System messages usually end in a line
    // break, and removing it must not leave a second blank before the suffix.
    EXPECT_NE(text[text.size() - suffix.size() - 1], ' ') << text;
  }
  EXPECT_NE(os_error_text(ERROR_FILE_NOT_FOUND), os_error_text(ERROR_ACCESS_DENIED));
}

TEST(RunProcess, CapturesMoreThanAMebibyteOnBothStreamsWithoutDeadlock) {
  // stderr is filled first: a reader that drained stdout alone would wait for ever.
  auto output = run_standin({"fill", "2000000", "1500000", "7"});
  EXPECT_EQ(output.exit_code, 7);
  EXPECT_EQ(output.stdout_text, std::string(2000000, 'o'));
  EXPECT_EQ(output.stderr_text, std::string(1500000, 'e'));
}

// Exit codes on Windows are 32 bits wide, so 256 and 70000 have to come back whole; cut to 8 bits
// they would be 0 and 112.
TEST(RunProcess, ExitCodesAreTheProcesssOwn) {
  for (std::string code : {"0", "3", "255", "256", "70000"})
    EXPECT_EQ(std::to_string(run_standin({"exit", code}).exit_code), code);
}

// A Windows process receives one command line, which its C runtime splits again, so the quoting
// has to be undone exactly by that splitting. Backslashes count double only before a quote: an
// argument holding a, two backslashes, a quote and b needs five backslashes before that quote,
// four for the pair and one to keep the quote literal.
TEST(RunProcess, PassesEachArgumentAsItIs) {
  // Each one a case of the C runtime's rules: blanks, quotes, backslashes before a quote and at
  // the end, and what cmd.exe alone would expand.
  std::vector<std::string> args = {"",           "two words", "quote\"d",  "back\\slash", "trailing\\",
                                   "a\\\\\"b",  "\\\\",      "tab\there", "\"",          "x\\ \\\"",
                                   "%PATH%",     "*",         "a&b|c",     "ünï cödé"};
  std::string expected;
  for (const auto& arg : args) expected += "[" + arg + "]";
  std::vector<std::string> call = {"args"};
  call.insert(call.end(), args.begin(), args.end());
  EXPECT_EQ(run_standin(call).stdout_text, expected);
}

TEST(RunProcess, ANulAnywhereIsRefusedWithTheInvalidArgumentText) {
  const std::string refused = os_error_text(ERROR_INVALID_PARAMETER);
  // The lengths are given because a string built from a plain literal would end at the first NUL.
  // The last case is an empty argv, which has to answer the same error.
  for (const auto& argv : std::vector<std::vector<std::string>>{
           {standin(), "args", std::string("a\0b", 3)},
           {standin(), std::string("\0", 1)},
           {standin() + std::string("\0", 1) + "x", "args"},
           {}}) {
    auto run = run_process(argv, kCaptureBoth);
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error(), refused);
    auto wait = run_and_wait(argv, {});
    ASSERT_FALSE(wait.ok());
    EXPECT_EQ(wait.error(), refused);
    auto detached = start_detached(argv, {});
    ASSERT_FALSE(detached.ok());
    EXPECT_EQ(detached.error(), refused);
  }
}

TEST(RunProcess, StartFailuresAnswerTheOsErrorText) {
  TempFolder folder;
  struct Case {
    std::string program;
    int code;
  };
  // A bare name that the search does not find and a full path to a missing file answer the same
  // code.
  for (const Case& c : std::vector<Case>{
           {"vemra-no-such-program", ERROR_FILE_NOT_FOUND},
           {(folder / "missing.exe").string(), ERROR_FILE_NOT_FOUND},
       }) {
    auto run = run_process({c.program}, kCaptureBoth);
    ASSERT_FALSE(run.ok()) << c.program;
    EXPECT_EQ(run.error(), os_error_text(c.code)) << c.program;
    auto detached = start_detached({c.program}, {});
    ASSERT_FALSE(detached.ok()) << c.program;
    EXPECT_EQ(detached.error(), os_error_text(c.code)) << c.program;
  }
}

TEST(RunProcess, FindsProgramsOnPathWithoutTheirExtension) {
  TempFolder folder;
  fs::copy_file(standin(), folder / "vemra-path-standin.exe");
  // An environment variable on Windows holds at most 32767 characters, terminator included, so one
  // call with this buffer is enough.
  std::wstring old_path(32767, L'\0');
  // On success the call returns the length without the terminator, so resize leaves just the
  // value.
  old_path.resize(GetEnvironmentVariableW(L"PATH", old_path.data(), static_cast<DWORD>(old_path.size())));
  SetEnvironmentVariableW(L"PATH", (folder.path().wstring() + L";" + old_path).c_str());
  auto run = run_process({"vemra-path-standin", "args", "it"}, kCaptureBoth);
  // PATH is restored before the ASSERT, which leaves the test at once on failure and would
  // otherwise leave the changed PATH to later tests.
  SetEnvironmentVariableW(L"PATH", old_path.c_str());
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ(run.value().stdout_text, "[it]");
}

TEST(RunProcess, StreamModes) {
  struct Case {
    ProcessOptions options;
    std::vector<std::string> args;
    std::string seen;
  };
  // The tag command writes its text to both streams, so "quietquiet" shows that no_console leaves
  // both captures working.
  for (const Case& c : std::vector<Case>{
           {{.stdin_mode = Input::null_device, .stdout_mode = Output::capture}, {"stdin"}, "empty"},
           {{.stdin_mode = Input::closed, .stdout_mode = Output::capture}, {"stdin"}, "closed"},
           {{.stdout_mode = Output::null_device, .stderr_mode = Output::capture}, {"stdout-kind"}, "null"},
           {{.stdout_mode = Output::capture, .stderr_mode = Output::capture, .no_console = true},
            {"tag", "quiet", "0"}, "quietquiet"},
       }) {
    auto output = run_standin(c.args, c.options);
    EXPECT_EQ(output.stdout_text + output.stderr_text, c.seen) << c.args[0];
  }
}

TEST(RunAndWait, AnswersTheExitCodeAndSendsCapturedStreamsNowhere) {
  auto code = run_and_wait(standin_argv({"exit", "42"}), kCaptureBoth);
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(code.value(), 42);
  auto kind = run_and_wait(standin_argv({"stdout-kind"}), kCaptureBoth);
  ASSERT_TRUE(kind.ok()) << kind.error();
}

TEST(RunAndWait, CmdStartWaitPassesTheProgramsExitCodeThrough) {
  // How installers are started: cmd.exe's `start` with an empty title and /wait.
  TempFolder folder;
  fs::copy_file(standin(), folder / "with space.exe");
  // start takes a first argument in quotes as the window title, and this path needs quotes because
  // of its blank; the empty string fills that place. Without /wait, start would return at once and
  // the 5 would be lost.
  auto code = run_and_wait({"cmd", "/C", "start", "", "/wait", (folder / "with space.exe").string(), "exit", "5"},
                           {.stdin_mode = Input::null_device, .no_console = true});
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(code.value(), 5);
}

// cmd.exe reads its own line before `start` runs anything: a program under a folder, and
// arguments, holding what cmd reads reach the program as they are and start nothing else
// ("evil", a stand-in on PATH, would be the second command of a line cut at a '&').
TEST(RunAndWait, CmdReadsNothingOfWhatItStarts) {
  testing::StandinRecord record;
  testing::StandinPath path{L"evil"};
  // These characters are legal in a file name but mean something to cmd: & separates commands, ^
  // escapes, %OS% is replaced by a variable, and blanks, commas, semicolons and = separate words.
  const fs::path folder = record.folder() / L"Tom&evil&^x (1) 50%OS% a,b;c=d";
  fs::create_directories(folder);
  fs::copy_file(standin(), folder / "tool.exe");
  // The quote in a"&evil could end cmd's quoted section and give the & behind it its meaning back.
  // next&evil follows to show that the quoting is still right for the argument after it.
  const std::vector<std::string> args = {"a&evil", "x^y",     "(p)",     "%OS%",      "50%",      "%%",       "",
                                         "back\\", "a,b;c=d", "a|b<c>d", "\xC3\xBCn\xC3\xAF", "a\"&evil", "next&evil"};
  std::vector<std::string> argv = {"cmd", "/C", "start", "", "/wait", path_to_utf8(folder / "tool.exe")};
  argv.insert(argv.end(), args.begin(), args.end());
  // The 9 has to come back through both start and cmd.
  record.exit_with(9);
  auto code = run_and_wait(argv, {.stdin_mode = Input::null_device, .no_console = true});
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(code.value(), 9);
  auto runs = record.runs();
  // A command cut off at a & would run evil and leave a second record, whose program the message
  // names. The ASSERT also keeps runs[0] from being read when nothing ran.
  ASSERT_EQ(runs.size(), 1u) << (runs.size() > 1 ? runs[1].program : "");
  EXPECT_EQ(runs[0].program, "tool");
  EXPECT_EQ(runs[0].args, args);
}

TEST(StartDetached, ReturnsWithoutWaiting) {
  TempFolder folder;
  auto done = folder / "done";
  // The delay has to outlast the return of start_detached, or the check that done is still missing
  // would prove nothing.
  auto started = start_detached(standin_argv({"sleep-then-touch", "300", done.string()}),
                                {.stdin_mode = Input::null_device});
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_FALSE(fs::exists(done));
  EXPECT_TRUE(eventually([&] { return fs::exists(done); }));
}

// 8 threads with 6 rounds of two runs make 96 children. Each tag, such as "2-5", belongs to one
// round, so a result handed to the wrong thread is counted as a failure.
TEST(Process, ManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRuns = 6;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRuns; ++i) {
        std::string tag = std::to_string(t) + "-" + std::to_string(i);
        auto run = run_process(standin_argv({"tag", tag, std::to_string(i)}), kCaptureBoth);
        if (!run.ok() || run.value().stdout_text != tag || run.value().stderr_text != tag ||
            run.value().exit_code != i) {
          ++failures;
        }
        auto wait = run_and_wait(standin_argv({"exit", std::to_string(t)}), {});
        if (!wait.ok() || wait.value() != t) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// A child started by one thread must not inherit the pipes another thread is reading: that
// reader would then wait for the end of a stranger.
TEST(Process, CapturesEndWithTheirOwnChildNotWithAStranger) {
  TempFolder folder;
  std::atomic<bool> stop{false};
  std::atomic<int> strangers{0};
  std::thread starter([&] {
    while (!stop) {
      // The number is taken before it is increased, so the first marker is stranger-0 and, once
      // the thread has ended, the last one is strangers - 1.
      auto marker = folder / ("stranger-" + std::to_string(strangers++));
      (void)start_detached(standin_argv({"sleep-then-touch", "4000", marker.string()}), {});
    }
  });
  // All twenty captures together have to finish before the first stranger's delay of 4000 runs
  // out, since its marker is what each round looks for.
  for (int i = 0; i < 20; ++i) {
    auto run = run_process(standin_argv({"tag", "own", "0"}), kCaptureBoth);
    ASSERT_TRUE(run.ok()) << run.error();
    // Had a stranger held the pipe, this run would have ended only with it.
    ASSERT_FALSE(fs::exists(folder / "stranger-0")) << "capture " << i << " waited for a stranger";
  }
  // Set before the join, as the starter loops until it sees it; after the join the count of
  // strangers is final.
  stop = true;
  starter.join();
  // The strangers end before the folder goes.
  EXPECT_TRUE(eventually([&] { return fs::exists(folder / ("stranger-" + std::to_string(strangers - 1))); }));
}

}  // namespace
}  // namespace vemra::platform
