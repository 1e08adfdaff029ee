// The boot language through the system's own `reg` program, against values this test writes
// into the current user's registry under a publisher of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "context/app_config.h"
#include "platform/process.h"
#include "src/shell/boot_language.h"
#include "src/shell/shell_services.h"

namespace vemra::shell {
namespace {

int run_reg(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"reg"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto ran = platform::run_process(argv, platform::ProcessOptions{.stdin_mode = platform::Input::null_device,
                                                                  .stdout_mode = platform::Output::null_device,
                                                                  .stderr_mode = platform::Output::null_device,
                                                                  .no_console = true});
  return ran ? ran.value().exit_code : -1;
}

class SystemReg : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.bundle_publisher = "Vemra Test " + std::to_string(GetCurrentProcessId());
    product_key_ = "HKCU\\Software\\" + *config_.bundle_publisher + "\\" + config_.product_name.value_or("");
  }
  void TearDown() override {
    run_reg({"delete", "HKCU\\Software\\" + *config_.bundle_publisher, "/f"});
    if (wrote_fallback_) run_reg({"delete", fallback_key(), "/v", "Installer Language", "/f"});
  }
  void write_language(const std::string& key, const std::string& type, const std::string& value) {
    ASSERT_EQ(run_reg({"add", key, "/v", "Installer Language", "/t", type, "/d", value, "/f"}), 0) << key;
  }
  // The key under the publisher read from the identifier, the candidate after the bundle's.
  std::string fallback_key() { return "HKCU\\Software\\vemra\\" + config_.product_name.value_or(""); }

  context::AppConfig config_ = context::make_app_config();
  std::string product_key_;
  bool wrote_fallback_ = false;
};

TEST_F(SystemReg, BootLanguageFromTheInstallerValue) {
  struct Case {
    std::string type;
    std::string value;
    std::string language;
  };
  // The installer writes a text; a number the user put there is read as reg prints it (hex).
  const Case cases[] = {{"REG_SZ", "1065", "fa"},  {"REG_SZ", "1033", "en"},    {"REG_SZ", "1025", "ar"},
                        {"REG_SZ", "1031", ""},    {"REG_SZ", "+1065", "fa"},   {"REG_SZ", "41", "fa"},
                        {"REG_SZ", "x1065", ""},   {"REG_SZ", "-1065", ""},     {"REG_SZ", "4294967296", ""},
                        {"REG_DWORD", "1065", ""}};
  for (const auto& c : cases) {
    write_language(product_key_, c.type, c.value);
    EXPECT_EQ(boot_language(config_, default_shell_services().capture_output), c.language) << c.type << " " << c.value;
  }
}

TEST_F(SystemReg, TriesTheNextPublisherOnlyWithoutAUsableValue) {
  wrote_fallback_ = true;
  write_language(fallback_key(), "REG_SZ", "1065");
  // No key under the first publisher, then a value without a number: the next one is asked.
  EXPECT_EQ(boot_language(config_, default_shell_services().capture_output), "fa");
  write_language(product_key_, "REG_SZ", "");
  EXPECT_EQ(boot_language(config_, default_shell_services().capture_output), "fa");
  // A value in another language ends the search.
  write_language(product_key_, "REG_SZ", "1031");
  EXPECT_EQ(boot_language(config_, default_shell_services().capture_output), "");
}

}  // namespace
}  // namespace vemra::shell
