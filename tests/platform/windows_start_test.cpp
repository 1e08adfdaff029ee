/*
 * Checks how argument lists shaped like `cmd /C start` or `explorer.exe <path>` are recognised,
 * turned into a command for this system and then run. The first tests call the readers and
 * start_target directly and compare plain values. The later ones go through run_and_wait,
 * run_process and start_detached, with recording shell scripts first on PATH, and read back what
 * those scripts wrote. PATH and the STANDIN_ variables belong to the whole process, so these tests
 * must not run at the same time within one process.
 */
#include "platform/windows_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/platform/standin_program.h"
#include "tests/platform/test_folder.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;
using namespace vemra::testing;
using Argv = std::vector<std::string>;

TEST(ReadWindowsStart, TheStartShapeOnly) {
  struct Case {
    Argv argv;
    std::optional<StartRequest> request;
  };
  // Case counts for "cmd" and "/C" but not for "/wait". The title has to be there even when empty,
  // and a command must remain after the title and the switch: with only "/wait" left there is no
  // request.
  const std::vector<Case> cases = {
      {{"cmd", "/C", "start", "", "/t/a.exe", "/S", "/UPDATE"}, StartRequest{.command = {"/t/a.exe", "/S", "/UPDATE"}}},
      {{"cmd", "/C", "start", "Setup", "/wait", "msiexec", "/i", "/t/a.msi", "/qn"},
       StartRequest{.title = "Setup", .wait = true, .command = {"msiexec", "/i", "/t/a.msi", "/qn"}}},
      {{"cmd", "/C", "start", "", "/WAIT", "x"}, StartRequest{.wait = true, .command = {"x"}}},
      {{"cmd", "/C", "start", "", "/Wait", "x"}, StartRequest{.wait = true, .command = {"x"}}},
      // Only one "/wait" is the switch; the next is the program.
      {{"cmd", "/C", "start", "", "/wait", "/wait", "x"}, StartRequest{.wait = true, .command = {"/wait", "x"}}},
      {{"cmd", "/C", "start", "", "/waiting"}, StartRequest{.command = {"/waiting"}}},
      // Not `start`: these run as the program "cmd".
      {{"cmd", "/C", "dir"}, std::nullopt},
      {{"cmd", "/C", "start", ""}, std::nullopt},
      {{"cmd", "/C", "start", "", "/wait"}, std::nullopt},
      {{"cmd", "/K", "start", "", "x"}, std::nullopt},
      {{"/usr/bin/cmd", "/C", "start", "", "x"}, std::nullopt},
      {{"cmd.exe", "/C", "start", "", "x"}, std::nullopt},
      {{"CMD", "/C", "start", "", "x"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string line = ::testing::PrintToString(c.argv);
    auto request = read_windows_start(c.argv);
    // Stops the test on a mismatch, because the lines below read both optionals. After it either
    // both hold a value or neither does.
    ASSERT_EQ(request.has_value(), c.request.has_value()) << line;
    if (!request) continue;
    EXPECT_EQ(request->title, c.request->title) << line;
    EXPECT_EQ(request->wait, c.request->wait) << line;
    EXPECT_EQ(request->command, c.request->command) << line;
  }
}

TEST(ReadExplorerStart, ThePathOnly) {
  struct Case {
    Argv argv;
    std::optional<Argv> command;
  };
  // A path that starts with "/" stays as it is and other paths get "./" in front. An empty path, a
  // second argument or another spelling of the program's name gives no request.
  const std::vector<Case> cases = {
      {{"explorer.exe", "/opt/v/Tool.exe"}, Argv{"/opt/v/Tool.exe"}},
      // A bare name is a file in the current folder, never a program on PATH or an option.
      {{"explorer.exe", "tool"}, Argv{"./tool"}},
      {{"explorer.exe", "--help"}, Argv{"./--help"}},
      // A relative path with a folder in it, too: "-x/y" would be an option of the opener.
      {{"explorer.exe", "-vemra/notes.txt"}, Argv{"./-vemra/notes.txt"}},
      {{"explorer.exe", "sub/tool"}, Argv{"./sub/tool"}},
      {{"explorer.exe", ""}, std::nullopt},
      {{"explorer.exe"}, std::nullopt},
      {{"explorer.exe", "/a", "/b"}, std::nullopt},
      {{"explorer", "/a"}, std::nullopt},
      {{"/usr/bin/explorer.exe", "/a"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string line = ::testing::PrintToString(c.argv);
    auto request = read_explorer_start(c.argv);
    ASSERT_EQ(request.has_value(), c.command.has_value()) << line;
    if (!request) continue;
    EXPECT_FALSE(request->wait) << line;
    EXPECT_EQ(request->command, *c.command) << line;
  }
}

TEST(StartTarget, NativeProgramsRunOtherFilesOpen) {
  TestFolder folder;
  auto file = [&](const std::string& name, const std::string& content, bool executable) {
    write_file(folder / name, content);
    // Sets the whole mode, 0700 or 0600, so whether a file may be executed depends on the case
    // alone and not on the umask.
    fs::permissions(folder / name, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return (folder / name).string();
  };
  // A real binary under an .exe name: it has to run directly, so the ending alone must not send a
  // file to the opener.
  fs::copy_file("/bin/true", folder / "elf.exe");
  const std::string elf = (folder / "elf.exe").string();
  const std::string script = file("setup.exe", "#!/bin/sh\n", true);
  const std::string plain_script = file("plain.exe", "#!/bin/sh\n", false);
  // Executable by its mode but not by its content: the mode bit alone must not make it run here.
  const std::string windows = file("tool.exe", "MZ\x90", true);
  // Neither its mode nor its content makes it runnable, yet the table below expects it to be
  // started itself, unlike the plain script with the same mode.
  const std::string appimage = file("Tool.AppImage", "AI", false);
  const std::string document = file("tool.deb", "!<arch>\n", false);
  const std::string empty = file("empty", "", true);
  fs::create_directory(folder / "dir");
  const std::string dir = (folder / "dir").string();

  struct Case {
    Argv command;
    Argv target;
  };
  // When the opener takes over, only the path is passed on and the arguments are dropped: tool.exe
  // with /S /UPDATE /R becomes xdg-open and one path. A bare name such as msiexec passes
  // unchanged, with no file of that name in the folder.
  for (const Case& c : std::vector<Case>{
           {{"msiexec", "/i", "x.msi"}, {"msiexec", "/i", "x.msi"}},
           {{elf, "/S"}, {elf, "/S"}},
           {{script, "/S", "/UPDATE"}, {script, "/S", "/UPDATE"}},
           {{appimage, "/S"}, {appimage, "/S"}},
           {{plain_script, "/S"}, {"xdg-open", plain_script}},
           {{windows, "/S", "/UPDATE", "/R"}, {"xdg-open", windows}},
           {{document, "/S"}, {"xdg-open", document}},
           {{empty}, {"xdg-open", empty}},
           {{dir}, {"xdg-open", dir}},
       }) {
    auto target = start_target(c.command);
    ASSERT_TRUE(target.ok()) << c.command[0] << ": " << target.error();
    EXPECT_EQ(target.value(), c.target) << c.command[0];
  }

  struct Failure {
    std::string program;
    std::string text;
  };
  // The last case uses the regular file tool.deb as if it were a folder, which gives error 20
  // instead of 2. A missing AppImage must fail as well, though an existing one is accepted without
  // the executable bit.
  for (const Failure& c : std::vector<Failure>{
           {(folder / "missing.exe").string(), "No such file or directory (os error 2)"},
           {(folder / "missing.AppImage").string(), "No such file or directory (os error 2)"},
           {document + "/inside.exe", "Not a directory (os error 20)"},
       }) {
    auto target = start_target({c.program, "/S"});
    ASSERT_FALSE(target.ok()) << c.program;
    EXPECT_EQ(target.error(), c.text) << c.program;
  }
}

// The process module carries `start` out end to end: stand-ins record how they were started.
class WindowsStartRun : public ::testing::Test {
 protected:
  WindowsStartRun() : path_(bin_.path()) {
    // These names are looked up on PATH, so the scripts here answer in place of installed
    // programs. The one named cmd shows when a command line was not taken as `start`.
    for (const char* name : {"xdg-open", "msiexec", "cmd"}) write_program(bin_ / name, kRecordingProgram);
    ::setenv("STANDIN_RECORD", (files_ / "record").c_str(), 1);
  }
  ~WindowsStartRun() override {
    ::unsetenv("STANDIN_RECORD");
    ::unsetenv("STANDIN_EXIT");
  }
  // Reads the whole record again on each call. A run counts only once its "end" line is there, so
  // polling the size does not see half a run.
  std::vector<Invocation> runs() const { return read_invocations(files_ / "record"); }
  // Lies outside PATH and is started by its full path; the record still shows only the base name,
  // such as "tool.appimage".
  std::string program(const std::string& name) const {
    write_program(files_ / name, kRecordingProgram);
    return (files_ / name).string();
  }
  // Has no executable bit and is no program of this system, so starting it leads to xdg-open.
  std::string document(const std::string& name) const {
    write_file(files_ / name, "MZ");
    return (files_ / name).string();
  }

  // Must stay declared before path_, which is built from its path. Members are destroyed in
  // reverse, so PATH is restored before either folder is removed.
  TestFolder bin_;
  TestFolder files_;
  PathFirst path_;
};

TEST_F(WindowsStartRun, WaitAnswersTheStartedProgramsExitCode) {
  ::setenv("STANDIN_EXIT", "42", 1);
  const std::string tool = program("tool.appimage");
  const std::string setup = document("setup.exe");
  struct Case {
    Argv argv;
    // Only the program and the arguments are filled in and compared; the descriptors stay empty
    // here.
    Invocation seen;
  };
  for (const Case& c : std::vector<Case>{
           {{"cmd", "/C", "start", "", "/wait", tool, "/S", "two words"}, {"tool.appimage", {"/S", "two words"}}},
           {{"cmd", "/C", "start", "", "/WAIT", "msiexec", "/i", setup, "/qn"}, {"msiexec", {"/i", setup, "/qn"}}},
           {{"cmd", "/C", "start", "", "/wAiT", setup, "/S"}, {"xdg-open", {setup}}},
       }) {
    // The cases share one record, so each is measured by its growth.
    std::size_t before = runs().size();
    auto code = run_and_wait(c.argv, {});
    ASSERT_TRUE(code.ok()) << c.argv[5] << ": " << code.error();
    EXPECT_EQ(code.value(), 42);
    // Waited for: its record is there the moment the call answers.
    ASSERT_EQ(runs().size(), before + 1);
    EXPECT_EQ(runs().back().program, c.seen.program);
    EXPECT_EQ(runs().back().args, c.seen.args);
  }
}

TEST_F(WindowsStartRun, WithoutWaitTheProgramIsLeftRunningAndTheAnswerIsZero) {
  ::setenv("STANDIN_EXIT", "42", 1);
  const std::string setup = document("setup.exe");
  const Argv argv = {"cmd", "/C", "start", "", setup, "/S", "/UPDATE", "/R"};
  {
    Hold hold;
    auto code = run_and_wait(argv, {.stdout_mode = Output::null_device, .stderr_mode = Output::null_device});
    ASSERT_TRUE(code.ok()) << code.error();
    EXPECT_EQ(code.value(), 0);
    ASSERT_TRUE(eventually([&] { return runs().size() == 1; }));
    EXPECT_FALSE(hold.ended());
    hold.release();
    // The mark is written into the hold's folder, so wait for it before the end of the block
    // removes that folder.
    EXPECT_TRUE(eventually([&] { return hold.ended(); }));
  }
  Invocation run = runs().at(0);
  EXPECT_EQ(run.program, "xdg-open");
  EXPECT_EQ(run.args, Argv{setup});
  EXPECT_EQ(run.fd1, "/dev/null");
  EXPECT_EQ(run.fd2, "/dev/null");
}

// explorer.exe opens what it is given: a program of this system runs, without waiting for it,
// anything else goes to the desktop's opener.
TEST_F(WindowsStartRun, ExplorerStartsProgramsAndOpensOtherFiles) {
  Hold hold;
  const std::string tool = program("vemra-tool");
  const std::string doc = document("Tool.exe");
  // The answer depends on what would be started, not on /wait: a document as the target goes to
  // the opener, while the same document as an argument of msiexec or of an unrelated command does
  // not.
  EXPECT_TRUE(hands_to_desktop_opener({"explorer.exe", doc}));
  EXPECT_FALSE(hands_to_desktop_opener({"explorer.exe", tool}));
  EXPECT_TRUE(hands_to_desktop_opener({"cmd", "/C", "start", "", "/wait", doc, "/S"}));
  EXPECT_FALSE(hands_to_desktop_opener({"cmd", "/C", "start", "", "/wait", "msiexec", "/i", doc}));
  EXPECT_FALSE(hands_to_desktop_opener({"pkexec", "apt-get", "install", "-y", doc}));
  ASSERT_TRUE(run_and_wait({"explorer.exe", tool}, {}).ok());  // not waited for all the same
  ASSERT_TRUE(eventually([&] { return runs().size() == 1; }));
  EXPECT_FALSE(hold.ended());
  EXPECT_EQ(runs().at(0).program, "vemra-tool");
  EXPECT_TRUE(runs().at(0).args.empty());
  ASSERT_TRUE(start_detached({"explorer.exe", doc}, {}).ok());
  ASSERT_TRUE(eventually([&] { return runs().size() == 2; }));
  EXPECT_EQ(runs().at(1).program, "xdg-open");
  EXPECT_EQ(runs().at(1).args, Argv{doc});
  hold.release();
  EXPECT_TRUE(eventually([&] { return hold.ended(); }));
  // The missing file is reported by the call itself, before any opener could be started for it.
  EXPECT_EQ(start_detached({"explorer.exe", (files_ / "missing").string()}, {}).error(),
            "No such file or directory (os error 2)");
}

TEST_F(WindowsStartRun, DetachedStartsDoNotWaitEvenWithWait) {
  Hold hold;
  const std::string tool = program("tool.appimage");
  // The caller asked for a detached start, which outranks the /wait in the command line; the
  // switch must not reach the program as an argument either.
  auto started = start_detached({"cmd", "/C", "start", "", "/wait", tool, "/S"}, {});
  ASSERT_TRUE(started.ok()) << started.error();
  ASSERT_TRUE(eventually([&] { return runs().size() == 1; }));
  EXPECT_FALSE(hold.ended());
  EXPECT_EQ(runs().at(0).args, Argv{"/S"});
  hold.release();
  EXPECT_TRUE(eventually([&] { return hold.ended(); }));
}

// The started program has a console of its own: nothing of it lands in cmd's captured output.
TEST_F(WindowsStartRun, RunProcessCapturesNothingOfTheStartedProgram) {
  write_program(files_ / "talker", "#!/bin/sh\necho out; echo err >&2; exit 7\n");
  auto output = run_process({"cmd", "/C", "start", "", "/wait", (files_ / "talker").string()},
                            {.stdout_mode = Output::capture, .stderr_mode = Output::capture});
  ASSERT_TRUE(output.ok()) << output.error();
  // The 7 proves that the script ran and was waited for, so the empty texts below are not just the
  // result of a program that never started.
  EXPECT_EQ(output.value().exit_code, 7);
  EXPECT_EQ(output.value().stdout_text, "");
  EXPECT_EQ(output.value().stderr_text, "");
}

TEST_F(WindowsStartRun, AProgramThatCannotStartAnswersTheOsErrorText) {
  // With both gone, a bare msiexec and any document meet the same failure: the program to run is
  // not there.
  fs::remove(bin_ / "msiexec");
  fs::remove(bin_ / "xdg-open");
  // Nothing of the machine's own: a Windows compatibility layer may install a real msiexec.
  PathFirst only(bin_.path(), true);
  // This file exists, so in its own case the missing one is xdg-open. With "/x.exe" added, it
  // stands where a folder is needed and gives error 20.
  const std::string setup = document("setup.exe");
  struct Case {
    Argv argv;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {{"cmd", "/C", "start", "", "/wait", "msiexec", "/i", "x.msi", "/qn"}, "No such file or directory (os error 2)"},
           {{"cmd", "/C", "start", "", "msiexec", "/i", "x.msi"}, "No such file or directory (os error 2)"},
           {{"cmd", "/C", "start", "", "/wait", setup, "/S"}, "No such file or directory (os error 2)"},  // no xdg-open
           {{"cmd", "/C", "start", "", (files_ / "gone.exe").string()}, "No such file or directory (os error 2)"},
           {{"cmd", "/C", "start", "", "/wait", setup + "/x.exe"}, "Not a directory (os error 20)"},
       }) {
    std::string line = ::testing::PrintToString(c.argv);
    // Each case goes through all three entry points, with and without /wait: a failed start must
    // come back as the same text even where nobody waits for the program.
    auto wait = run_and_wait(c.argv, {});
    ASSERT_FALSE(wait.ok()) << line;
    EXPECT_EQ(wait.error(), c.text) << line;
    auto run = run_process(c.argv, {});
    ASSERT_FALSE(run.ok()) << line;
    EXPECT_EQ(run.error(), c.text) << line;
    auto detached = start_detached(c.argv, {});
    ASSERT_FALSE(detached.ok()) << line;
    EXPECT_EQ(detached.error(), c.text) << line;
  }
  EXPECT_TRUE(runs().empty());
}

TEST_F(WindowsStartRun, OtherCommandLinesNamedCmdRunCmdItself) {
  // None of these has the `start` shape: another command, no program after the title, and a
  // lower-case "/c".
  for (const Argv& argv : std::vector<Argv>{{"cmd", "/C", "dir"}, {"cmd", "/C", "start", ""}, {"cmd", "/c", "start", "", "x"}}) {
    auto code = run_and_wait(argv, {});
    ASSERT_TRUE(code.ok()) << code.error();
  }
  std::vector<Invocation> seen = runs();
  // run_and_wait waits for each cmd, so the record is complete and in the order of the list, which
  // the index 2 below relies on.
  ASSERT_EQ(seen.size(), 3u);
  for (const Invocation& run : seen) EXPECT_EQ(run.program, "cmd");
  EXPECT_EQ(seen[2].args, (Argv{"/c", "start", "", "x"}));
}

}  // namespace
}  // namespace vemra::platform
