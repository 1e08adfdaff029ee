// Launching an installed program: the refusals, the folder's choice, and what is started.
#include <gtest/gtest.h>
#include <unistd.h>

#include "programs/standins.h"
#include "src/programs/program_launch.h"

namespace vemra::programs {
namespace {

namespace fs = std::filesystem;
using namespace vemra::testing;

class Launch : public ::testing::Test {
 protected:
  fs::path folder(const std::string& name, const std::vector<std::string>& files) {
    fs::path dir = root / name;
    fs::create_directories(dir);
    for (const std::string& file : files) write_file(dir / file, "");
    return dir;
  }

  ProgramStandIns standins;
  TestFolder root{"programs-"};  // a path that does not name the maker
};

TEST_F(Launch, Refusals) {
  fs::path only_uninstallers = folder("Vemra Only", {"uninstall.exe", "Unins000.EXE"});
  write_file(root / "tool.exe", "");
  struct Case {
    std::string path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "not a Vemra program"},
      {"\"\"", "not a Vemra program"},
      {(root / "tool.exe").string(), "not a Vemra program"},  // exists, but not the maker's
      {(root / "vemra" / "missing.exe").string(), "not installed"},
      {"\"" + (root / "VEMRA-gone").string() + "\"", "not installed"},
      {only_uninstallers.string(), "no program in this folder"},
      // The name test reads the whole text, the disk only up to the NUL: an existing file
      // outside the maker's folders must not pass.
      {(root / "tool.exe").string() + std::string(1, '\0') + "vemra", "not installed"},
      {(root / "tool.exe").string() + std::string(1, '\0') + "/vemra", "not installed"},
  };
  for (const Case& c : cases) EXPECT_EQ(vemra_sibrel_launch(c.path).error(), c.error) << c.path;
  EXPECT_TRUE(standins.runs().empty());
}

TEST_F(Launch, AFolderThatCannotBeListedAnswersTheOsText) {
  if (::geteuid() == 0) GTEST_SKIP() << "root lists every folder";
  fs::path locked = folder("vemra-locked", {"tool.exe"});
  fs::permissions(locked, fs::perms::none);
  EXPECT_EQ(vemra_sibrel_launch(locked.string()).error(), "Permission denied (os error 13)");
  fs::permissions(locked, fs::perms::owner_all);
}

// Whoever runs the test: a missing folder, and a file in the folder's place.
TEST_F(Launch, AFolderThatCannotBeListedAnswersErrnosText) {
  fs::path dir = folder("vemra", {"tool.exe"});
  EXPECT_EQ(folder_programs(dir / "gone").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(folder_programs(dir / "tool.exe").error(), "Not a directory (os error 20)");
}

TEST_F(Launch, AFolderStartsItsFirstProgramByExactCharacters) {
  fs::path dir = folder("Vemra Tool", {"unins000.exe", "Tool.exe", "app.exe"});
  ASSERT_TRUE(vemra_sibrel_launch(dir.string()).ok());
  ASSERT_TRUE(standins.wait_for_runs(1));
  // Not a program of this system: the desktop's opener gets it.
  EXPECT_EQ(standins.runs().front().program, "xdg-open");
  EXPECT_EQ(standins.runs().front().args, std::vector<std::string>{(dir / "Tool.exe").string()});
}

TEST_F(Launch, TheFolderFilter) {
  fs::path dir = folder("vemra", {"unins000.exe", "Uninstall.EXE", "Tool.exe", "app.exe", "B.EXE", "readme.txt",
                                  "data.bin", "Vemra.AppImage", "unins-tool.AppImage"});
  write_program(dir / "run.sh", "#!/bin/sh\n");
  write_program(dir / "uninstall-helper", "#!/bin/sh\n");
  fs::create_directory(dir / "sub.exe");  // only the name counts for ".exe"
  fs::create_directory(dir / "bin");
  fs::permissions(dir / "bin", fs::perms::owner_all);
  auto programs = folder_programs(dir);
  ASSERT_TRUE(programs.ok()) << programs.error();
  std::vector<std::string> names;
  for (const fs::path& p : programs.value()) names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"B.EXE", "Tool.exe", "Vemra.AppImage", "app.exe", "run.sh", "sub.exe"}));
}

// A program of this system is started itself, with nothing else, and not waited for.
TEST_F(Launch, AnExecutableIsStartedDirectlyAndNotWaitedFor) {
  Hold hold;
  fs::path dir = folder("vemra-native", {});
  write_program(dir / "vemra-tool", kRecordingProgram);
  ASSERT_TRUE(vemra_sibrel_launch("\"" + dir.string() + "\"").ok());
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_FALSE(hold.ended());
  Invocation run = standins.runs().front();
  EXPECT_EQ(run.program, "vemra-tool");
  EXPECT_TRUE(run.args.empty());
  hold.release();
  EXPECT_TRUE(eventually([&] { return hold.ended(); }));
}

TEST_F(Launch, AFileIsStartedAsItIs) {
  fs::path dir = folder("vemra-files", {"manual.pdf"});
  ASSERT_TRUE(vemra_sibrel_launch((dir / "manual.pdf").string()).ok());
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_EQ(standins.runs().front().program, "xdg-open");
  EXPECT_EQ(standins.runs().front().args, std::vector<std::string>{(dir / "manual.pdf").string()});
}

// A path that does not begin with "/" reaches the opener in the current folder, never as one of
// its options.
TEST_F(Launch, ARelativePathIsHandedOnInTheCurrentFolder) {
  folder("-vemra", {"notes.txt"});
  fs::path before = fs::current_path();
  fs::current_path(root.path());
  auto launched = vemra_sibrel_launch("-vemra/notes.txt");
  fs::current_path(before);
  ASSERT_TRUE(launched.ok()) << launched.error();
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_EQ(standins.runs().front().program, "xdg-open");
  EXPECT_EQ(standins.runs().front().args, std::vector<std::string>{"./-vemra/notes.txt"});
}

TEST_F(Launch, AnOpenerThatCannotStartAnswersTheOsText) {
  fs::path dir = folder("vemra-x", {"Tool.exe"});
  TestFolder empty;
  PathFirst only(empty.path(), true);
  EXPECT_EQ(vemra_sibrel_launch(dir.string()).error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vemra::programs
