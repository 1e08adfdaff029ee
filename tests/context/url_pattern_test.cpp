// Remote origin patterns and the reading of page addresses.
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "context/url_pattern.h"

namespace vemra::context {
namespace {

TEST(PageAddress, ParsesSchemeHostAndNonDefaultPort) {
  const struct {
    std::string_view address;
    bool parses;
    std::string_view scheme, host;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"https://app.vemra.test/app/sundrel?standalone=1#top", true, "https", "app.vemra.test", {}},
      {"https://app.vemra.test", true, "https", "app.vemra.test", {}},
      {"https://app.vemra.test:443/", true, "https", "app.vemra.test", {}},
      {"https://app.vemra.test:0443/", true, "https", "app.vemra.test", {}},
      {"https://app.vemra.test:/", true, "https", "app.vemra.test", {}},
      {"https://app.vemra.test:80/", true, "https", "app.vemra.test", 80},
      {"https://app.vemra.test:8443/", true, "https", "app.vemra.test", 8443},
      {"http://app.vemra.test:80/", true, "http", "app.vemra.test", {}},
      {"HTTPS://APP.vemra.test/", true, "HTTPS", "APP.vemra.test", {}},
      {"https://user:pw@app.vemra.test/", true, "https", "app.vemra.test", {}},
      {"https://127.0.0.1:8443/", true, "https", "127.0.0.1", 8443},
      {"https://[::1]/", true, "https", "[::1]", {}},
      {"https://app.vemra.test:65536/", false, {}, {}, {}},
      {"https://app.vemra.test:99999999999/", false, {}, {}, {}},
      {"https://app.vemra.test:x/", false, {}, {}, {}},
      {"https://app.vemra.test:1x/", false, {}, {}, {}},
      {"https://app.vemra.test:-1/", false, {}, {}, {}},
      {"https://app vemra.test/", false, {}, {}, {}},
      {"https:///path", false, {}, {}, {}},
      {"https:app.vemra.test", false, {}, {}, {}},
      {"//app.vemra.test/", false, {}, {}, {}},
      {"app.vemra.test/x", false, {}, {}, {}},
      {"about:blank", false, {}, {}, {}},
      {"", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto parsed = parse_page_address(c.address);
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (!parsed) continue;
    EXPECT_EQ(parsed->scheme, c.scheme);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  }
}

TEST(UrlPattern, TrustedOriginReadings) {
  const struct {
    std::string_view pattern, address;
    bool matches;
  } cases[] = {
      // Every page of the origin.
      {"https://app.vemra.test", "https://app.vemra.test", true},
      {"https://app.vemra.test", "https://app.vemra.test/", true},
      {"https://app.vemra.test", "https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10", true},
      {"https://app.vemra.test", "https://app.vemra.test/a/b/c?x=1#frag", true},
      {"https://app.vemra.test", "https://app.vemra.test#only-fragment", true},
      {"https://app.vemra.test/", "https://app.vemra.test/deep/path", true},
      // Host and case.
      {"https://app.vemra.test", "https://APP.VEMRA.TEST/", true},
      {"https://APP.vemra.test", "https://app.vemra.test/", true},
      {"https://app.vemra.test", "HTTPS://app.vemra.test/", true},
      {"https://app.vemra.test", "https://api.vemra.test/", false},
      {"https://app.vemra.test", "https://app.vemra.test.evil/", false},
      {"https://app.vemra.test", "https://evil.app.vemra.test/", false},
      {"https://app.vemra.test", "https://app.vemra.test./", false},
      // Scheme.
      {"https://app.vemra.test", "http://app.vemra.test/", false},
      {"https://app.vemra.test", "wss://app.vemra.test/", false},
      // Port: only the default one, written out or not.
      {"https://app.vemra.test", "https://app.vemra.test:443/", true},
      {"https://app.vemra.test", "https://app.vemra.test:8443/", false},
      {"https://app.vemra.test", "https://app.vemra.test:80/", false},
      {"https://app.vemra.test:8443", "https://app.vemra.test:8443/", true},
      {"https://app.vemra.test:8443", "https://app.vemra.test/", false},
      {"https://app.vemra.test:443", "https://app.vemra.test/", true},
      // User information names no host.
      {"https://app.vemra.test", "https://someone@app.vemra.test/", true},
      {"https://app.vemra.test", "https://app.vemra.test@evil.example/", false},
      {"https://app.vemra.test", "https://app.vemra.test:pw@evil.example/", false},
      // Every host under the domain, however deep, but not the domain itself.
      {"https://*.vemra.test", "https://app.vemra.test/", true},
      {"https://*.vemra.test", "https://a.b.vemra.test/x?y#z", true},
      {"https://*.vemra.test", "https://a.b.c.d.vemra.test/", true},
      {"https://*.vemra.test", "https://Deep.Host.VEMRA.test/", true},
      {"https://*.vemra.test", "https://vemra.test/", false},
      {"https://*.vemra.test", "https://evilvemra.test/", false},
      {"https://*.vemra.test", "https://vemra.test.evil/", false},
      {"https://*.vemra.test", "https://app.vemra.test.evil/", false},
      {"https://*.vemra.test", "http://app.vemra.test/", false},
      {"https://*.vemra.test", "https://app.vemra.test:8443/", false},
      {"https://*.vemra.test", "https://app.vemra.test:443/", true},
      // Addresses that do not parse match nothing.
      {"https://*.vemra.test", "https://app vemra.test/", false},
      {"https://*.vemra.test", "https://app.vemra.test:99999/", false},
      {"https://*.vemra.test", "app.vemra.test", false},
      {"https://*.vemra.test", "", false},
      {"https://*.vemra.test", "https:///", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + std::string(c.address));
    EXPECT_EQ(UrlPattern(std::string(c.pattern)).matches(c.address), c.matches);
  }
}

TEST(UrlPattern, RefusesPatternsItCannotRead) {
  for (const auto* text : {"", "app.vemra.test", "https://", "https:///", "https://app.vemra.test/path",
                           "https://app.vemra.test/?q=1", "https://app.vemra.test#f",
                           "https://user@app.vemra.test", "https://app.vemra.test:99999",
                           "https://app vemra.test", "*://app.vemra.test",
                           "https://app.vemra.test:x"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(UrlPattern{std::string(text)}, std::runtime_error);
  }
  EXPECT_EQ(UrlPattern("https://*.vemra.test").text(), "https://*.vemra.test");
}

}  // namespace
}  // namespace vemra::context
