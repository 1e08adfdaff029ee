// What the stand-in copies of the Windows tests (standin_win32.cpp) record and print.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vemra::testing {

// Waits up to about 10 s for `condition`: for a program that was started and not waited for.
template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

struct StandinRun {
  std::string program;  // the name the copy was started under, without ".exe"
  std::vector<std::string> args;
};

// A folder of the test's own holding the stand-ins' record, named to them through
// STANDIN_RECORD while this lives, and the output they print (STANDIN_PRINT). The variables are
// set in the process's own environment block, which children inherit. The folder's path does
// not name the maker, so tests of that rule may put their files in it.
class StandinRecord {
 public:
  StandinRecord() {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("standin-record-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    SetEnvironmentVariableW(L"STANDIN_RECORD", (folder_ / "record").c_str());
  }
  ~StandinRecord() {
    for (const wchar_t* name : {L"STANDIN_RECORD", L"STANDIN_PRINT", L"STANDIN_EXIT"}) SetEnvironmentVariableW(name, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  StandinRecord(const StandinRecord&) = delete;
  StandinRecord& operator=(const StandinRecord&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // From now on the stand-ins print these bytes on standard output.
  void print(const std::string& output) const {
    std::ofstream(folder_ / "print", std::ios::binary | std::ios::trunc) << output;
    SetEnvironmentVariableW(L"STANDIN_PRINT", (folder_ / "print").c_str());
  }
  void exit_with(int code) const { SetEnvironmentVariableW(L"STANDIN_EXIT", std::to_wstring(code).c_str()); }

  std::vector<StandinRun> runs() const {
    std::vector<StandinRun> runs;
    std::ifstream in(folder_ / "record", std::ios::binary);
    StandinRun run;
    for (std::string line; std::getline(in, line);) {
      if (line == "end") {
        runs.push_back(std::move(run));
        run = {};
      } else if (line.starts_with("program=")) {
        run.program = line.substr(8);
      } else if (line.starts_with("arg=")) {
        run.args.push_back(line.substr(4));
      }
    }
    return runs;
  }

 private:
  std::filesystem::path folder_;
};

// While this lives PATH is only a folder of its own holding copies of the stand-in under the
// names given: programs found on PATH (by cmd.exe, or by its `start`) are these and nothing of
// the system's.
class StandinPath {
 public:
  explicit StandinPath(std::initializer_list<const wchar_t*> names) {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("standin-path-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    wchar_t own[MAX_PATH];
    const std::filesystem::path standin =
        std::filesystem::path(std::wstring(own, GetModuleFileNameW(nullptr, own, MAX_PATH))).parent_path() /
        L"vemra-standin.exe";
    for (const wchar_t* name : names) std::filesystem::copy_file(standin, folder_ / (std::wstring(name) + L".exe"));
    old_path_.resize(32767);
    old_path_.resize(GetEnvironmentVariableW(L"PATH", old_path_.data(), static_cast<DWORD>(old_path_.size())));
    SetEnvironmentVariableW(L"PATH", folder_.c_str());
  }
  ~StandinPath() {
    SetEnvironmentVariableW(L"PATH", old_path_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  StandinPath(const StandinPath&) = delete;
  StandinPath& operator=(const StandinPath&) = delete;

 private:
  std::filesystem::path folder_;
  std::wstring old_path_;
};

}  // namespace vemra::testing
