// The path facility's answers in Linux's form of paths.
#include <gtest/gtest.h>

#include "tests/platform/core_facilities_fixture.h"
#include "vemra/build_config.h"

namespace vemra::platform {
namespace {

TEST_F(CoreFacilities, PathFacility) {
  EXPECT_EQ(call("core:path|join", {{"paths", {"/a", "b/../c", "d"}}}).value(), "/a/c/d");
  EXPECT_EQ(call("core:path|normalize", {{"path", "/a/./b//c/"}}).value(), "/a/b/c");
  EXPECT_EQ(call("core:path|basename", {{"path", "/a/b/file.txt"}, {"ext", ".txt"}}).value(), "file");
  EXPECT_EQ(call("core:path|dirname", {{"path", "/a/b/file.txt"}}).value(), "/a/b");
  EXPECT_EQ(call("core:path|extname", {{"path", "/a/b/file.tar.gz"}}).value(), "gz");
  EXPECT_EQ(call("core:path|is_absolute", {{"path", "rel/x"}}).value(), false);
  EXPECT_TRUE(call("core:path|resolve_directory", {{"directory", "app_data"}}).value().get<std::string>().ends_with(
      build::APP_IDENTIFIER));
  EXPECT_FALSE(call("core:path|resolve_directory", {{"directory", "nowhere"}}).ok());
  EXPECT_FALSE(call("core:path|join", {{"paths", "not a list"}}).ok());
}

}  // namespace
}  // namespace vemra::platform
