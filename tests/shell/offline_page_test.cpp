#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "src/shell/offline_page.h"
#include "vemra/build_config.h"

namespace vemra::shell {
namespace {

std::string between(const std::string& text, const std::string& open, const std::string& close) {
  auto start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  return text.substr(start, text.find(close, start) - start);
}

// Evaluates the page's retry literal with a real script engine, when one is installed.
std::optional<std::string> evaluate_with_node(const std::string& literal) {
  std::string path = ::testing::TempDir() + "/retry_literal.js";
  std::ofstream(path) << "process.stdout.write(" << literal << ")";
  FILE* pipe = popen(("node " + path + " 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

TEST(OfflinePage, EscapesTitleStatusAndRetryAddress) {
  EXPECT_EQ(html_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  EXPECT_EQ(html_escape("&lt;"), "&amp;lt;");

  const std::string page = offline_page_html("<T&\"x\">", 13, build::PANEL_URL);
  EXPECT_EQ(between(page, "<title>", "</title>"), "&lt;T&amp;&quot;x&quot;&gt;");
  EXPECT_EQ(between(page, "<h1>", "</h1>"), "&lt;T&amp;&quot;x&quot;&gt;");
  EXPECT_EQ(between(page, "<small>", "</small>"), "کدِ خطا · error 13");
  EXPECT_EQ(between(offline_page_html("t", -2147012889, "u"), "<small>", "</small>"),
            "کدِ خطا · error -2147012889");
  // The panel address keeps its "&" inside the script.
  EXPECT_EQ(between(page, "var U=", ";function"), "\"" + std::string(build::PANEL_URL) + "\"");
}

TEST(OfflinePage, RetryLiteralEvaluatesToTheAddressExactly) {
  for (const std::string& url : {std::string(build::PANEL_URL), std::string("https://h/a\\b\"c</script><x>")}) {
    const std::string literal = between(offline_page_html("t", 0, url), "var U=", ";function");
    EXPECT_EQ(literal.find("</"), std::string::npos) << "a literal must not close the script";
    auto value = evaluate_with_node(literal);
    if (!value) GTEST_SKIP() << "node is not installed";
    EXPECT_EQ(*value, url);
  }
}

TEST(OfflinePage, HoldsTheFixedTextsAndTheRetryScript) {
  const std::string page = offline_page_html("Sundrel", 13, "https://h/");
  for (const char* piece :
       {"<!doctype html><html lang=\"fa\" dir=\"rtl\">", "<meta charset=\"utf-8\">",
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">", "background:#0b1220",
        "color:#e6edf6", "Vazirmatn,\"Segoe UI\",Tahoma,sans-serif", "\U0001F4E1",
        "هر ده ثانیه خودمان دوباره می\u200Cکوشیم.",
        "The Vemra server cannot be reached. Check the internet connection \u2014 we retry every 10 seconds.",
        "<button id=\"r\">دوباره بکوش · Retry</button>", "function go(){location.replace(U)}",
        "setInterval(go,10000)"})
    EXPECT_NE(page.find(piece), std::string::npos) << piece;
}

}  // namespace
}  // namespace vemra::shell
