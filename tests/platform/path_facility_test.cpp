// The path facility with names in any script: what the page sends comes back as the same
// UTF-8, on Windows as on Linux, in each system's own form of a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/path_text.h"
#include "tests/support/dispatch_test_fixture.h"

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr bool kWindows = fs::path::preferred_separator == L'\\';
// A user's folder named in Persian ("Sundrel"), and one outside the Basic Multilingual Plane.
const std::string kRoot = kWindows ? "C:\\Users\\" : "/home/";
const std::string kSep = kWindows ? "\\" : "/";
const std::string kSundrel = "\xD8\xB3\xD9\x88\xD9\x86\xD8\xAF\xD8\xB1\xD9\x84";   // سوندرل
const std::string kReport = "\xDA\xAF\xD8\xB2\xD8\xA7\xD8\xB1\xD8\xB4";            // گزارش
const std::string kText = "\xD9\x85\xD8\xAA\xD9\x86";                              // متن
const std::string kVemra = "\xD9\x88\xD9\x85\xD8\xB1\xD8\xA7";                     // ومرا
const std::string kEmoji = "\xF0\x9F\x98\x80";

bool answers_nothing(InvokeCall&) { return false; }

class PathFacility : public test_support::DispatchTest {
 protected:
  PathFacility() : DispatchTest(answers_nothing) {}
  json answer(const std::string& command, json args) {
    auto result = call("core:path|" + command, std::move(args));
    EXPECT_TRUE(result.ok()) << command << ": " << result.error();
    return result.ok() ? result.value() : json();
  }
};

TEST_F(PathFacility, NamesInAnyScriptComeBackAsThemselves) {
  const std::string user = kRoot + kSundrel;
  struct Case {
    std::string command;
    json args;
    json expected;
  };
  for (const Case& c : std::vector<Case>{
           {"normalize", {{"path", user + kSep + "." + kSep + kEmoji + kSep + kSep + "x" + kSep}},
            user + kSep + kEmoji + kSep + "x"},
           {"normalize", {{"path", user + kSep}}, user},
           {"join", {{"paths", {user, "..", kVemra, kEmoji}}}, kRoot + kVemra + kSep + kEmoji},
           {"dirname", {{"path", user + kSep + kReport + ".txt"}}, user},
           {"basename", {{"path", user + kSep + kReport + ".txt"}, {"ext", ".txt"}}, kReport},
           {"basename", {{"path", user + kSep}}, kSundrel},
           {"extname", {{"path", user + kSep + kReport + "." + kText}}, kText},
           {"is_absolute", {{"path", user}}, true},
           {"is_absolute", {{"path", kSundrel}}, false},
       }) {
    EXPECT_EQ(answer(c.command, c.args), c.expected) << c.command << " " << c.args.dump();
  }
}

TEST_F(PathFacility, ABaseFolderWithANameInAnyScriptBelowIt) {
  const fs::path temp = temp_dir();
  EXPECT_EQ(answer("resolve_directory", {{"directory", "temp"}, {"path", kSundrel + "/" + kEmoji}}),
            path_to_utf8((temp / path_from_utf8(kSundrel) / path_from_utf8(kEmoji)).lexically_normal()));
  EXPECT_EQ(answer("resolve", {{"paths", {kSundrel}}}), path_to_utf8(fs::current_path() / path_from_utf8(kSundrel)));
}

// A drive's or the system's root keeps its separator: without it, it would be another folder.
TEST_F(PathFacility, ARootStaysARoot) {
  const std::string root = kWindows ? "C:\\" : "/";
  EXPECT_EQ(answer("normalize", {{"path", root}}), root);
  EXPECT_EQ(answer("dirname", {{"path", root + kSundrel}}), root);
  EXPECT_EQ(answer("normalize", {{"path", "a" + kSep}}), "a");
  EXPECT_EQ(answer("normalize", {{"path", ""}}), ".");
}

}  // namespace
}  // namespace vemra::platform
