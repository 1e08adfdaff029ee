// The start page as served. The Windows build has no Brotli decoder (and no web view to serve
// the page to), so there only the table itself is checked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "context/app_context.h"

namespace vemra::context {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(AssetTable, ServesTheBlankStartPageDecompressed) {
  AssetTable assets = embedded_assets();
  auto page = assets.get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->size(), 472u);
  EXPECT_EQ(*page, read_file(VEMRA_SOURCE_DIR "/dist-stub/index.html"));
  EXPECT_TRUE(page->starts_with("<!doctype html>\n<!--"));
  EXPECT_NE(page->find("<html><body></body></html>"), std::string::npos);
  for (const char* other : {"index.html", "/index.htm", "/", "", "/INDEX.HTML", "/index.html/"})
    EXPECT_FALSE(assets.get(other).has_value()) << other;
  EXPECT_TRUE(assets.global_csp_hashes().empty());
  EXPECT_TRUE(assets.page_csp_hashes().empty());
}

}  // namespace
}  // namespace vemra::context
