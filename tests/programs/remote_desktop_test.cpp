// The remote-desktop commands, by their panel address, in a remote-desktop
// build, against a stand-in engine and stand-in pkexec.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "programs/standins.h"
#include "src/programs/remote_desktop.h"

namespace vemra::programs {
namespace {

namespace fs = std::filesystem;
using namespace vemra::testing;
using nlohmann::json;

const std::string kRdPanel = "https://app.vemra.test/app/remote-desktop?standalone=1";

class RdBuild : public ::testing::Test {
 protected:
  // Puts a stand-in engine where ProgramFiles says, and answers its path.
  fs::path install_engine(const std::string& name = "VemraRemoteDesktop") {
    fs::path engine = program_files / "VemraRemoteDesktop" / name;
    fs::create_directories(engine.parent_path());
    write_program(engine, printing_program());
    return engine;
  }

  ProgramStandIns standins;
  TestFolder program_files;
  ScopedEnv pf{"ProgramFiles", program_files.path().string()};
  ScopedEnv pf64{"ProgramW6432", std::nullopt};
};

TEST_F(RdBuild, WithoutAnEngine) {
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(), json({{"installed", false}}));
  EXPECT_EQ(vemra_rd_start(kRdPanel).error(), "engine not installed");
  EXPECT_EQ(vemra_rd_new_password(kRdPanel).error(), "engine not installed");
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, "long enough").error(), "engine not installed");
  // The password is checked before the engine is looked for.
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, "short").error(), "bad password");
  // A folder where the engine would be is no engine.
  fs::create_directories(program_files / "VemraRemoteDesktop" / "VemraRemoteDesktop");
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(), json({{"installed", false}}));
  EXPECT_TRUE(standins.runs().empty());
}

TEST_F(RdBuild, TheFirstCandidateThatIsAFileIsTheEngine) {
  TestFolder beside;
  fs::create_directories(beside / "engine");
  write_file(beside / "engine" / "vemraremotedesktop", "");
  fs::path other = install_engine("vemraremotedesktop");
  auto candidates = rd_engine_candidates(beside / "vemra-sundrel", [&](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "ProgramFiles") return program_files.path().string();
    return std::nullopt;
  });
  EXPECT_EQ(find_rd_engine(candidates), beside / "engine" / "vemraremotedesktop");
  fs::remove(beside / "engine" / "vemraremotedesktop");
  EXPECT_EQ(find_rd_engine(candidates), other);
}

TEST_F(RdBuild, InfoReadsTheEnginesLine) {
  fs::path engine = install_engine();
  standins.print("engine 2.1 starting\r\n{\"service\":true,\"id\":\"482 113 907\",\"version\":\"2.1\"}\r\nbye\n");
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(),
            json({{"installed", true}, {"service", true}, {"id", "482 113 907"}, {"version", "2.1"}}));
  standins.print("{\"service\":false,\"id\":\"482\"}");
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(), json({{"installed", true}, {"service", false}, {"id", nullptr}}));
  standins.print("no info today\xFF\n");
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(), json({{"installed", true}, {"id", nullptr}}));
  ASSERT_EQ(standins.runs().size(), 3u);
  Invocation run = standins.runs().front();
  EXPECT_EQ(run.program, "VemraRemoteDesktop");
  EXPECT_EQ(run.args, std::vector<std::string>{"--vemra-info"});
  EXPECT_EQ(standins.last_stdin(), "closed");
}

TEST_F(RdBuild, RunRdEngineGivesTheTrimmedOutput) {
  fs::path engine = install_engine();
  standins.print("  \n new password set \xFF \r\n");
  EXPECT_EQ(run_rd_engine(engine, "--x").value(), "new password set \xEF\xBF\xBD");
  ::setenv("STANDIN_EXIT", "3", 1);  // the exit status is not looked at
  EXPECT_TRUE(run_rd_engine(engine, "--x").ok());
  fs::permissions(engine, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run_rd_engine(engine, "--x").error(), "Permission denied (os error 13)");
  EXPECT_EQ(vemra_rd_info(kRdPanel).error(), "Permission denied (os error 13)");
  EXPECT_EQ(vemra_rd_new_password(kRdPanel).error(), "Permission denied (os error 13)");
}

TEST_F(RdBuild, NewPasswordRunsTheEngineAndAnswersNull) {
  fs::path engine = install_engine();
  standins.print("secret output");
  EXPECT_EQ(vemra_rd_new_password(kRdPanel).value(), json(nullptr));
  ASSERT_EQ(standins.runs().size(), 1u);
  EXPECT_EQ(standins.runs().front().args, std::vector<std::string>{"--vemra-new-password"});
}

// The password reaches the elevated engine as its own argument, unchanged, and the call
// answers once that run has ended.
TEST_F(RdBuild, SetPasswordWaitsForTheElevatedEngine) {
  fs::path engine = install_engine();
  Hold hold;
  const std::string password = "pa ss\xE2\x80\x98word$(x)";
  auto answer = std::async(std::launch::async, [&] { return vemra_rd_set_password(kRdPanel, password); });
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  hold.release();
  EXPECT_EQ(answer.get().value(), json(nullptr));
  Invocation run = standins.runs().front();
  EXPECT_EQ(run.program, "pkexec");
  EXPECT_EQ(run.args, (std::vector<std::string>{engine.string(), "--password", password}));
}

// The engine would read the password only up to a NUL: such a password never starts anything.
TEST_F(RdBuild, APasswordHoldingANulStartsNothing) {
  install_engine();
  const std::string password = std::string("long enough") + '\0' + "rest";
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, password).error(), "Invalid argument (os error 22)");
  EXPECT_TRUE(standins.runs().empty());
}

TEST_F(RdBuild, StartDoesNotWaitForTheService) {
  fs::path engine = install_engine();
  Hold hold;
  ::setenv("STANDIN_EXIT", "126", 1);  // a declined elevation answers null all the same
  EXPECT_EQ(vemra_rd_start(kRdPanel).value(), json(nullptr));
  ASSERT_TRUE(standins.wait_for_runs(1));
  EXPECT_FALSE(hold.ended());
  EXPECT_EQ(standins.runs().front().program, "pkexec");
  EXPECT_EQ(standins.runs().front().args, (std::vector<std::string>{engine.string(), "--install-service"}));
  hold.release();
  EXPECT_TRUE(eventually([&] { return hold.ended(); }));
}

// The Windows build's elevation: PowerShell gets the command text as one argument and is
// waited for; its exit status is not looked at.
TEST_F(RdBuild, PowershellRunsTheStartProcessCommand) {
  const std::string command = rd_set_password_command("C:\\Program Files\\Vemra's\\e.exe", "it's a secret");
  ::setenv("STANDIN_EXIT", "1", 1);
  EXPECT_EQ(run_elevated(powershell_elevated_start(command)).value(), json(nullptr));
  ASSERT_EQ(standins.runs().size(), 1u);
  EXPECT_EQ(standins.runs().front().program, "powershell");
  EXPECT_EQ(standins.runs().front().args,
            (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", command}));
  EXPECT_NE(command.find("'--password','it''s a secret'"), std::string::npos);
}

TEST_F(RdBuild, AMissingPkexecAnswersTheOsText) {
  install_engine();
  fs::remove(standins.bin() / "pkexec");
  TestFolder empty;
  PathFirst only(standins.bin(), true);
  EXPECT_EQ(vemra_rd_start(kRdPanel).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, "long enough").error(), "No such file or directory (os error 2)");
}

TEST(RdElevatedStart, PkexecWithSeparateArguments) {
  ElevatedStart start = rd_elevated_start("/opt/x/engine/vemraremotedesktop", {"--password", "a 'b\" c"}, true);
  EXPECT_EQ(start.argv,
            (std::vector<std::string>{"pkexec", "/opt/x/engine/vemraremotedesktop", "--password", "a 'b\" c"}));
  EXPECT_TRUE(start.wait);
  EXPECT_FALSE(rd_elevated_start("/e", {"--install-service"}, false).wait);
}

}  // namespace
}  // namespace vemra::programs
