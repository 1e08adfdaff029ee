// The shell program run in its command-line sign-in modes, with a state folder of its own.
#pragma once

#include <gtest/gtest.h>

#include "platform/process.h"
#include "shared-signin/record.h"
#include "shared-signin/state_folder.h"
#include "shared-signin/vault.h"
#include "support.h"

#ifndef VEMRA_SHELL_BINARY
#error "VEMRA_SHELL_BINARY must name the shell program"
#endif

namespace vemra {

// The text with CR LF line ends read as LF: Windows writes a console program's lines so.
inline std::string unix_lines(std::string text) {
  // Each pass erases only the CR, so "a\r\nb" becomes "a\nb". A CR with no LF after it stays.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Member order matters: folder is built from dir, and chosen and vault from folder, so none of
// them may move above what it uses.
class CommandLine : public testing::Test {
 protected:
  signin_test::TempDir dir;
  std::filesystem::path folder = dir.path() / "signin";
  signin_test::ScopedEnv chosen{"VEMRA_SIGNIN_DIR", folder.string()};
  signin_test::ScopedEnv no_display{"DISPLAY", std::nullopt};
  signin_test::ScopedEnv no_wayland{"WAYLAND_DISPLAY", std::nullopt};
  shared_signin::SigninContext vault{.state_folder = folder};

  // The record sits in the system's credential store, not in the temporary folder, so a new folder
  // alone would not clear it. The result is dropped because having no record to delete is normal
  // here.
  void SetUp() override { (void)shared_signin::delete_shared_record(vault); }
  void TearDown() override { (void)shared_signin::delete_shared_record(vault); }

  platform::ProcessOutput run(std::vector<std::string> args) {
    args.insert(args.begin(), VEMRA_SHELL_BINARY);
    auto ran = platform::run_process(args, {.stdin_mode = platform::Input::null_device,
                                            .stdout_mode = platform::Output::capture,
                                            .stderr_mode = platform::Output::capture});
    EXPECT_TRUE(ran);
    // ASSERT_TRUE cannot be used in a function that returns a value. A failed start therefore
    // gives -1, which matches none of the exit codes the tests expect (0, 2 and 101).
    return ran ? ran.value() : platform::ProcessOutput{.exit_code = -1};
  }
  void store_record() {
    ASSERT_TRUE(shared_signin::store_shared_record(
        vault, shared_signin::shared_record_to_json(*shared_signin::make_shared_record("u1", "stored-refresh-token-5b3c"))));
  }
  // False both when the store holds no record and when loading fails.
  bool record_exists() {
    const auto loaded = shared_signin::load_shared_record(vault);
    return loaded && loaded.value().has_value();
  }
  void expect(const platform::ProcessOutput& out, int code, const std::string& stdout_text,
              const std::string& stderr_text) {
    EXPECT_EQ(out.exit_code, code);
    EXPECT_EQ(unix_lines(out.stdout_text), stdout_text);
    EXPECT_EQ(unix_lines(out.stderr_text), stderr_text);
  }
};

}  // namespace vemra
