// Paths to and from the shell's UTF-8 texts: a name in any script reaches the disk as itself.
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vemra::platform {
namespace {

namespace fs = std::filesystem;

TEST(PathText, ANameInAnyScriptGoesToTheDiskAndBack) {
  const std::string persian = "\xD9\x88\xD9\x85\xD8\xB1\xD8\xA7 \xD8\xA7\xD8\xA8\xD8\xB2\xD8\xA7\xD8\xB1";  // "ومرا ابزار"
  const std::string emoji = "\xF0\x9F\x98\x80.exe";  // outside the BMP: a surrogate pair on Windows
  for (const std::string& name : {persian, emoji, std::string("plain.exe")}) {
    EXPECT_EQ(path_to_utf8(path_from_utf8(name)), name);
  }
  const fs::path folder = fs::temp_directory_path() / ("vemra-path-text-" + std::to_string(std::random_device()()));
  fs::create_directories(folder / path_from_utf8(persian));
  std::ofstream(folder / path_from_utf8(persian) / path_from_utf8(emoji)) << "x";
  std::vector<std::string> seen;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) seen.push_back(path_to_utf8(entry.path().filename()));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{persian, emoji}));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vemra::platform
