// The installed-programs query, launches and the remote-desktop commands on Windows, against
// copies of the compiled stand-in beside this test (powershell.exe, explorer.exe) and a stand-in
// engine in a program-files folder of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/os.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "src/programs/installed_programs.h"
#include "src/programs/installed_query.h"
#include "src/programs/program_launch.h"
#include "src/programs/remote_desktop.h"
#include "tests/platform/standin_record_win32.h"

namespace vemra::programs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::eventually;
using testing::StandinRecord;

const std::string kRdPanel = "https://app.vemra.test/app/remote-desktop?standalone=1";

std::string text(const fs::path& path) { return platform::path_to_utf8(path); }

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "";
}

TEST(InstalledQueryOnWindows, RunsPowershellWithTheScriptIntactAndReadsWhatItPrints) {
  StandinRecord record;
  record.print("\xEF\xBB\xBF\xEF\xBB\xBF [{\"key\":\"{1}\",\"name\":\"\xD9\x88\xD9\x85\xD8\xB1\xD8\xA7\","
               "\"version\":\"2\",\"location\":\"\",\"icon\":\"\\\"C:\\\\V\\\\v.exe\\\",0\"}]\r\n");
  const json expected = json::parse(R"([{"key":"{1}","name":"ومرا","version":"2","location":"C:\\V",)"
                                    R"("icon":"\"C:\\V\\v.exe\",0"}])");
  EXPECT_EQ(list_installed_apps(), expected);
  ASSERT_EQ(record.runs().size(), 1u);
  EXPECT_EQ(record.runs()[0].program, "powershell");
  const std::vector<std::string> argv = installed_query_argv();
  EXPECT_EQ(record.runs()[0].args, std::vector<std::string>(argv.begin() + 1, argv.end()));
}

TEST(InstalledQueryOnWindows, AnythingButAListIsTheEmptyListWhateverTheExitStatus) {
  StandinRecord record;
  record.exit_with(1);
  for (const char* output : {"", "[]", "error: access denied", "{\"key\":"}) {
    record.print(output);
    EXPECT_EQ(query_installed_with_powershell(), json::array()) << output;
  }
  record.print(R"({"key":"k","location":"x"})");
  EXPECT_EQ(query_installed_with_powershell(), json::parse(R"([{"key":"k","location":"x"}])"));
}

class LaunchOnWindows : public ::testing::Test {
 protected:
  // The one explorer.exe run this test expects, with its one argument.
  std::string explorer_argument() {
    EXPECT_TRUE(eventually([&] { return !record.runs().empty(); }));
    auto runs = record.runs();
    if (runs.size() != 1 || runs[0].program != "explorer" || runs[0].args.size() != 1) {
      ADD_FAILURE() << "runs: " << runs.size();
      return {};
    }
    return runs[0].args[0];
  }

  StandinRecord record;
  fs::path root = record.folder() / "programs";  // a path that does not name the maker (see StandinRecord)
};

TEST_F(LaunchOnWindows, AFolderStartsItsFirstProgramByExactCharacters) {
  const fs::path dir = root / "Vemra Tool";
  for (const char* name : {"unins000.exe", "Tool.exe", "app.exe", "readme.txt"}) touch(dir / name);
  ASSERT_TRUE(vemra_sibrel_launch(text(dir)).ok());
  EXPECT_EQ(explorer_argument(), text(dir / "Tool.exe"));
}

TEST_F(LaunchOnWindows, AQuotedFileUnderAPersianFolderIsStartedAsItIs) {
  const fs::path file = root / platform::path_from_utf8("\xD9\x88\xD9\x85\xD8\xB1\xD8\xA7 \xD8\xA7\xD8\xA8\xD8\xB2\xD8\xA7\xD8\xB1") /
                        "app.exe";  // "ومرا ابزار"
  touch(file);
  ASSERT_TRUE(vemra_sibrel_launch("\"" + text(file) + "\"").ok());
  EXPECT_EQ(explorer_argument(), text(file));
}

TEST_F(LaunchOnWindows, Refusals) {
  touch(root / "tool.exe");
  touch(root / "Vemra Only" / "uninstall.exe");
  touch(root / "Vemra Only" / "Unins000.EXE");
  struct Case {
    std::string path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "not a Vemra program"},
      {text(root / "tool.exe"), "not a Vemra program"},
      {text(root / "VEMRA" / "missing.exe"), "not installed"},
      {text(root / "Vemra Only"), "no program in this folder"},
      {text(root / "tool.exe") + std::string(1, '\0') + "vemra", "not installed"},
  };
  for (const Case& c : cases) EXPECT_EQ(vemra_sibrel_launch(c.path).error(), c.error) << c.path;
  EXPECT_TRUE(record.runs().empty());
}

// A folder that cannot be listed answers the system's own text for the listing's error code,
// the code Windows gave (a missing folder's ERROR_PATH_NOT_FOUND, a file's ERROR_DIRECTORY, or
// ERROR_INVALID_NAME under Wine), never a C runtime's errno read as one.
TEST_F(LaunchOnWindows, AFolderThatCannotBeListedAnswersTheSystemsText) {
  touch(root / "Vemra" / "tool.exe");
  auto missing = folder_programs(root / "Vemra" / "gone");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), platform::os_error_text(ERROR_PATH_NOT_FOUND));
  auto file = folder_programs(root / "Vemra" / "tool.exe");
  ASSERT_FALSE(file.ok());
  EXPECT_TRUE(file.error() == platform::os_error_text(ERROR_DIRECTORY) ||
              file.error() == platform::os_error_text(ERROR_INVALID_NAME))
      << file.error();
}

class RdOnWindows : public ::testing::Test {
 protected:
  RdOnWindows() {
    fs::create_directories(program_files);
    SetEnvironmentVariableW(L"ProgramFiles", program_files.c_str());
    SetEnvironmentVariableW(L"ProgramW6432", nullptr);
  }
  ~RdOnWindows() override {
    SetEnvironmentVariableW(L"ProgramFiles", nullptr);
    SetEnvironmentVariableW(L"ProgramW6432", nullptr);
  }
  // A copy of the stand-in as the engine where ProgramFiles says.
  fs::path install_engine() {
    const fs::path engine = program_files / "VemraRemoteDesktop" / "VemraRemoteDesktop.exe";
    fs::create_directories(engine.parent_path());
    fs::copy_file(platform::current_executable().value().parent_path() / "powershell.exe", engine);
    return engine;
  }

  StandinRecord record;
  // Not ASCII, so the variable and the engine's path go through as UTF-16.
  fs::path program_files = record.folder() / platform::path_from_utf8("\xD8\xA8\xD8\xB1\xD9\x86\xD8\xA7\xD9\x85\xD9\x87");
};

TEST_F(RdOnWindows, WithoutAnEngine) {
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(), json({{"installed", false}}));
  EXPECT_EQ(vemra_rd_start(kRdPanel).error(), "engine not installed");
  EXPECT_EQ(vemra_rd_new_password(kRdPanel).error(), "engine not installed");
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, "long enough").error(), "engine not installed");
  EXPECT_TRUE(record.runs().empty());
}

TEST_F(RdOnWindows, InfoAndNewPasswordRunTheEngine) {
  const fs::path engine = install_engine();
  EXPECT_EQ(find_rd_engine(), engine);
  record.print("starting\r\n  {\"service\":true,\"id\":\"123 456\"}\r\n");
  EXPECT_EQ(vemra_rd_info(kRdPanel).value(), json({{"installed", true}, {"service", true}, {"id", "123 456"}}));
  EXPECT_EQ(vemra_rd_new_password(kRdPanel).value(), json(nullptr));
  auto runs = record.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].program, "VemraRemoteDesktop");
  EXPECT_EQ(runs[0].args, std::vector<std::string>{"--vemra-info"});
  EXPECT_EQ(runs[1].args, std::vector<std::string>{"--vemra-new-password"});
}

TEST_F(RdOnWindows, StartAndSetPasswordGoThroughPowershellWhateverItsExitStatus) {
  const fs::path engine = install_engine();
  record.exit_with(1);
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, "it's long enough").error(), "bad password");
  EXPECT_EQ(vemra_rd_start(kRdPanel).value(), json(nullptr));
  // A typographic quote and a space reach PowerShell's command text as one argument.
  EXPECT_EQ(vemra_rd_set_password(kRdPanel, "pass\xE2\x80\x98word 1").value(), json(nullptr));
  auto runs = record.runs();
  ASSERT_EQ(runs.size(), 2u);
  const std::vector<std::string> head = {"-NoProfile", "-NonInteractive", "-Command"};
  for (const auto& run : runs) EXPECT_EQ(run.program, "powershell");
  std::vector<std::string> start = head;
  start.push_back(rd_start_command(engine));
  EXPECT_EQ(runs[0].args, start);
  std::vector<std::string> set = head;
  set.push_back(rd_set_password_command(engine, "pass\xE2\x80\x98word 1"));
  EXPECT_EQ(runs[1].args, set);
  EXPECT_NE(set.back().find(text(engine)), std::string::npos);
}

}  // namespace
}  // namespace vemra::programs
