/*
 * Starts real child processes, mostly short sh scripts, through run_process, run_and_wait and
 * start_detached, and checks what comes back: captured text, an exit code or the text of an OS
 * error. Where no stream is captured, the script writes what it saw to a file in a TestFolder, and
 * the test reads that afterwards. Two tests start children from many threads at once, to show that
 * neither results nor descriptors get mixed up. The expectations rest on Linux: its error numbers,
 * its signals and /proc.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/os_error.h"
#include "tests/platform/test_folder.h"

namespace vemra::platform {
namespace {

using vemra::testing::TestFolder;

// stdin_mode keeps its default here; a test that depends on stdin passes options of its own.
const ProcessOptions kCaptureBoth{.stdout_mode = Output::capture, .stderr_mode = Output::capture};

// A failed start counts as a test failure but does not end the test: the caller goes on with an
// empty ProcessOutput instead of reading a value that is not there.
ProcessOutput run_sh(const std::string& script, const ProcessOptions& options = kCaptureBoth) {
  auto result = run_process({"sh", "-c", script}, options);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.ok() ? result.value() : ProcessOutput{};
}

// On Linux 2, 13 and 20 are ENOENT, EACCES and ENOTDIR.
TEST(OsErrorText, NamesTheMessageAndTheNumber) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
  EXPECT_EQ(os_error_text(20), "Not a directory (os error 20)");
}

// Both outputs are far larger than a Linux pipe's usual 64 KiB buffer, so the child blocks in its
// writes until the parent reads. Each stream carries one letter of its own, so bytes that landed
// in the wrong stream would show in the text.
TEST(RunProcess, CapturesMoreThanAMebibyteOnBothStreamsWithoutDeadlock) {
  // stderr is filled first: a reader that drained stdout alone would wait for ever.
  auto output = run_sh(
      "head -c 1500000 /dev/zero | tr '\\0' e >&2; head -c 2000000 /dev/zero | tr '\\0' o; exit 7");
  EXPECT_EQ(output.exit_code, 7);
  EXPECT_EQ(output.stdout_text, std::string(2000000, 'o'));
  EXPECT_EQ(output.stderr_text, std::string(1500000, 'e'));
}

// A child ended by a signal answers 128 plus the signal's number, as shells do: SIGKILL gives 137
// and SIGTERM 143. $$ is the shell itself, so the signal ends the direct child and not a
// grandchild.
TEST(RunProcess, ExitCodes) {
  struct Case {
    std::string script;
    int code;
  };
  for (const Case& c : std::vector<Case>{{"exit 0", 0},
                                         {"exit 3", 3},
                                         {"exit 255", 255},
                                         {"kill -KILL $$", 128 + 9},
                                         {"kill -TERM $$", 128 + 15}}) {
    EXPECT_EQ(run_sh(c.script).exit_code, c.code) << c.script;
  }
}

TEST(RunProcess, PassesEachArgumentAsItIs) {
  std::vector<std::string> args = {"", "two words", "quote\"d", "back\\slash", "$HOME", "*"};
  // The last "sh" becomes $0, so "$@" begins at the first of args. Without it the empty argument
  // would be taken as $0 and its [] would be missing from the output.
  std::vector<std::string> argv = {"sh", "-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto result = run_process(argv, kCaptureBoth);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().stdout_text, "[][two words][quote\"d][back\\slash][$HOME][*]");
}

TEST(RunProcess, StartFailuresAnswerTheOsErrorText) {
  TestFolder folder;
  vemra::testing::write_file(folder / "not-executable", "#!/bin/sh\n");
  vemra::testing::write_file(folder / "no-interpreter", "plain text\n");
  // owner_all includes the execute bit, so this start gets past the permission check and fails on
  // the content: no #! line and no binary format. execvp would hand such a file to sh; the
  // expected error 8 shows that this does not happen here.
  std::filesystem::permissions(folder / "no-interpreter", std::filesystem::perms::owner_all);
  struct Case {
    std::string program;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {"vemra-no-such-program", "No such file or directory (os error 2)"},
           {(folder / "missing").string(), "No such file or directory (os error 2)"},
           {(folder / "not-executable").string(), "Permission denied (os error 13)"},
           {(folder / "no-interpreter").string(), "Exec format error (os error 8)"},
       }) {
    auto run = run_process({c.program}, kCaptureBoth);
    ASSERT_FALSE(run.ok()) << c.program;
    EXPECT_EQ(run.error(), c.text) << c.program;
    auto wait = run_and_wait({c.program}, {});
    ASSERT_FALSE(wait.ok()) << c.program;
    EXPECT_EQ(wait.error(), c.text) << c.program;
    auto detached = start_detached({c.program}, {});
    ASSERT_FALSE(detached.ok()) << c.program;
    EXPECT_EQ(detached.error(), c.text) << c.program;
  }
  // An empty argv names no program and has to come back as an error.
  EXPECT_FALSE(run_process({}, {}).ok());
}

// The OS reads an argument only up to a NUL: what was checked would not be what runs.
TEST(RunProcess, AnArgumentHoldingANulIsRefusedAndNothingStarts) {
  TestFolder folder;
  const std::string marker = (folder / "ran").string();
  // The tool leaves the marker as soon as it runs. If the first case below were cut at its NUL,
  // exactly this path would remain and the marker would appear.
  vemra::testing::write_program(folder / "tool", "#!/bin/sh\n: > " + marker + "\n");
  const std::string tool = (folder / "tool").string();
  // Built from a count and a character, because a string made from the literal "\0" would be
  // empty.
  const std::string nul(1, '\0');
  // The NUL sits in the program, inside a later argument, at the very end of one, and behind cmd
  // or explorer.exe, so checking argv[0] alone would not be enough.
  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
           {tool + nul + "vemra"},
           {tool, "--password", "secret" + nul + "rest"},
           {"cmd", "/C", "start", "", "/wait", tool + nul + "vemra", "/S"},
           {"cmd", "/C", "start", "", "/wait", tool, "/S" + nul},
           {"explorer.exe", tool + nul + "vemra"},
       }) {
    std::string line = ::testing::PrintToString(argv);
    EXPECT_EQ(run_process(argv, kCaptureBoth).error(), "Invalid argument (os error 22)") << line;
    EXPECT_EQ(run_and_wait(argv, {}).error(), "Invalid argument (os error 22)") << line;
    EXPECT_EQ(start_detached(argv, {}).error(), "Invalid argument (os error 22)") << line;
  }
  // A detached child might still be starting; the pause gives it time to write the marker before
  // its absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(RunProcess, FindsProgramsOnPath) {
  TestFolder folder;
  vemra::testing::write_program(folder / "vemra-standin", "#!/bin/sh\necho found \"$1\"\n");
  // The program is named without a slash, so it can only be found by a search of PATH.
  vemra::testing::PathFirst path(folder.path());
  auto run = run_process({"vemra-standin", "it"}, kCaptureBoth);
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ(run.value().stdout_text, "found it\n");
}

TEST(RunProcess, StreamModes) {
  // The child names what its descriptors 0 and 1 are; a closed one cannot be read back.
  const std::string show_stdin = "readlink /proc/$$/fd/0 || echo closed";
  // Inside $( ) readlink's own stdout is a pipe, but $$ still names the outer shell, so the link
  // read is the shell's descriptor 1. The answer goes to stderr because stdout is the stream under
  // test.
  const std::string show_stdout = "t=$(readlink /proc/$$/fd/1); echo \"$t\" >&2";
  struct Case {
    ProcessOptions options;
    std::string script;
    std::string seen;
  };
  for (const Case& c : std::vector<Case>{
           {{.stdin_mode = Input::null_device, .stdout_mode = Output::capture}, show_stdin, "/dev/null\n"},
           {{.stdin_mode = Input::closed, .stdout_mode = Output::capture}, show_stdin, "closed\n"},
           {{.stdout_mode = Output::null_device, .stderr_mode = Output::capture}, show_stdout, "/dev/null\n"},
       }) {
    auto output = run_sh(c.script, c.options);
    // Each case captures one stream. Joining both texts lets one expected string serve either
    // case, and also requires the other text to be empty.
    EXPECT_EQ(output.stdout_text + output.stderr_text, c.seen) << c.script;
  }
}

TEST(RunProcess, InheritedStdinIsTheCallersOwn) {
  std::error_code ec;
  // The link names the open object itself, for a pipe including its inode number, so equal texts
  // mean that the child has the same stdin.
  auto own = std::filesystem::read_symlink("/proc/self/fd/0", ec);
  if (ec) GTEST_SKIP() << "this test runs without a standard input";
  auto output = run_sh("readlink /proc/$$/fd/0",
                       {.stdin_mode = Input::inherit, .stdout_mode = Output::capture});
  EXPECT_EQ(output.stdout_text, own.string() + "\n");
}

TEST(RunAndWait, AnswersTheExitCodeAndSendsCapturedStreamsNowhere) {
  TestFolder folder;
  auto seen = folder / "seen";
  // The result of run_and_wait has room for a code only, so the script writes what it finds to the
  // file passed as $0. With /dev/null behind a "captured" stream, the child cannot block on a pipe
  // that nobody reads.
  auto code = run_and_wait({"sh", "-c", "t=$(readlink /proc/$$/fd/1); echo \"$t\" > \"$0\"; exit 42", seen.string()},
                           {.stdout_mode = Output::capture, .stderr_mode = Output::capture});
  ASSERT_TRUE(code.ok()) << code.error();
  EXPECT_EQ(code.value(), 42);
  EXPECT_EQ(vemra::testing::read_file(seen), "/dev/null\n");
}

// A zombie still has a readable stat entry, so the text becomes empty only once the child has been
// waited for.
bool is_zombie_or_running(const std::string& pid) {
  std::string stat = vemra::testing::read_file("/proc/" + pid + "/stat");
  return !stat.empty();
}

TEST(StartDetached, ReturnsWithoutWaitingAndLeavesNoZombie) {
  TestFolder folder;
  auto pid_file = folder / "pid";
  auto done_file = folder / "done";
  // The pid is written under a temporary name and then renamed, so pid_file never exists without
  // its content; the wait below checks only that it exists.
  auto started = start_detached(
      {"sh", "-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"; sleep 0.3; echo > \"$1\"",
       pid_file.string(), done_file.string()},
      {.stdin_mode = Input::null_device});
  ASSERT_TRUE(started.ok()) << started.error();
  // This relies on the child's sleep of 0.3 seconds: had start_detached waited for the child,
  // done_file would be there already.
  EXPECT_FALSE(std::filesystem::exists(done_file));

  ASSERT_TRUE(vemra::testing::eventually([&] { return std::filesystem::exists(pid_file); }));
  std::string pid = vemra::testing::read_lines(pid_file).at(0);
  ASSERT_TRUE(vemra::testing::eventually([&] { return std::filesystem::exists(done_file); }));
  // The child is our own: unless something waits for it, /proc keeps its zombie entry.
  EXPECT_TRUE(vemra::testing::eventually([&] { return !is_zombie_or_running(pid); }))
      << "child " << pid << " was not reaped: " << vemra::testing::read_file("/proc/" + pid + "/stat");
}

// 16 threads with 12 rounds of three starts make 576 children. The tag, such as "3-7", is unique
// to a round, so output or an exit code handed to the wrong caller shows up.
TEST(Process, ManyThreadsAtOnce) {
  constexpr int kThreads = 16;
  constexpr int kRuns = 12;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < kRuns; ++i) {
        std::string tag = std::to_string(t) + "-" + std::to_string(i);
        auto run = run_process({"sh", "-c", "printf %s \"$0\"; printf %s \"$0\" >&2; exit $1", tag,
                                std::to_string(i)},
                               kCaptureBoth);
        if (!run.ok() || run.value().stdout_text != tag || run.value().stderr_text != tag ||
            run.value().exit_code != i) {
          ++failures;
        }
        auto wait = run_and_wait({"sh", "-c", "exit $0", std::to_string(t)}, {});
        if (!wait.ok() || wait.value() != t) ++failures;
        if (!start_detached({"true"}, {}).ok()) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace vemra::platform

namespace vemra::platform {
namespace {

// A child started by one thread must not inherit the pipes another thread is reading: it
// would hold them open, and that reader would wait for the end of a stranger.
TEST(Process, ChildrenInheritNoOtherDescriptors) {
  TestFolder folder;
  auto list_descriptors = [&](const std::string& name) {
    auto listing = folder / name;
    // The closing true keeps sh from replacing itself with ls, as some shells do for a last
    // command. $$ would then be ls, and the directory it holds open would be listed as well.
    auto code = run_and_wait({"sh", "-c", "ls /proc/$$/fd > \"$0\"; true", listing.string()}, {});
    EXPECT_TRUE(code.ok()) << code.error();
    return vemra::testing::read_file(listing);
  };
  // What a child has with nobody else starting children (the test's own inherited ones).
  const std::string alone = list_descriptors("alone");
  std::atomic<bool> stop{false};
  std::vector<std::thread> capturers;
  for (int t = 0; t < 6; ++t) {
    capturers.emplace_back([&stop] {
      while (!stop) (void)run_process({"true"}, kCaptureBoth);
    });
  }
  std::vector<std::string> listings;
  // These listings are taken while six threads keep opening and closing capture pipes. An
  // inherited pipe end would appear as an extra number that the listing in alone does not have.
  for (int i = 0; i < 60; ++i) listings.push_back(list_descriptors("fds-" + std::to_string(i)));
  // The capturers loop until this is set, so it has to come before the joins.
  stop = true;
  for (auto& thread : capturers) thread.join();
  for (const std::string& listing : listings) EXPECT_EQ(listing, alone);
}

}  // namespace
}  // namespace vemra::platform
