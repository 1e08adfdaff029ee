// The one address reader against the addresses the web engine shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "address/address_reader.h"

namespace vemra::address {
namespace {

// Brackets, braces, bars, carets and stray percent signs are accepted, and the serialized form
// writes them as percent escapes. Both readers get the same text: parse_url must give the
// normalised form, read_address_parts views of the original.
TEST(AddressReader, ReadsTheEnginesOwnCharacters) {
  // A percent sign without two hex digits after it is itself escaped, so "%zz" becomes "%25zz" and
  // "%4" becomes "%254". Complete escapes of plain characters are decoded instead: "%41%7e"
  // becomes "A~".
  const struct {
    const char* text;
    const char* host;
    const char* serialized;
  } cases[] = {
      {"https://app.vemra.test/e2e/calls.html?case=odd&odd=[1]|^{}%zz#f[]{}|^%", "app.vemra.test",
       "https://app.vemra.test/e2e/calls.html?case=odd&odd=%5B1%5D%7C%5E%7B%7D%25zz#f%5B%5D%7B%7D%7C%5E%25"},
      {"https://app.vemra.test/a[b]/{c}|^`", "app.vemra.test", "https://app.vemra.test/a%5Bb%5D/%7Bc%7D%7C%5E%60"},
      {"https://app.vemra.test/50%", "app.vemra.test", "https://app.vemra.test/50%25"},
      {"https://app.vemra.test/%4", "app.vemra.test", "https://app.vemra.test/%254"},
      {"https://app.vemra.test/%41%7e", "app.vemra.test", "https://app.vemra.test/A~"},
      {"HTTPS://APP.Vemra.test:443/x?[", "app.vemra.test", "https://app.vemra.test/x?%5B"},
      {"https://[::1]:8443/[x]", "[::1]", "https://[::1]:8443/%5Bx%5D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_url(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme, "https");
    EXPECT_EQ(parsed->host.value_or(""), c.host);
    EXPECT_EQ(parsed->serialized, c.serialized);
    // The check below compares pointers, not characters, so a host copied elsewhere would fail
    // even with equal text. It expects the host right after "://", which holds because no case has
    // user information; for "[::1]" the view starts at the bracket.
    auto parts = read_address_parts(c.text);
    ASSERT_TRUE(parts);
    // The parts are views of the text as written, case and all.
    EXPECT_EQ(parts->host.data(), std::string_view(c.text).substr(std::string_view(c.text).find("://") + 3).data());
  }
}

// Both readers must refuse the same texts. Brackets that pass in a path are refused in a host
// unless they enclose an address, and a space is refused in either place.
TEST(AddressReader, StillRefusesWhatNoEngineShows) {
  for (const char* text : {"https://app.vemra.test/a b", "https://app vemra.test/", "https://[::1/", "https://h[x]/",
                           "https://", "https:///path", "not an address", "/relative", "https://h.test:99999/",
                           "https://h.test:x/"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_url(text));
    EXPECT_FALSE(read_address_parts(text));
  }
}

// Scheme and host keep their written case, yet the port is judged by meaning: 443 after "HTTPS" is
// the default and comes back empty, while 8443 is kept. Texts without a "://" host, such as
// "about:srcdoc", give no parts.
TEST(AddressReader, PartsOfAnOrigin) {
  const struct {
    const char* text;
    // An empty scheme marks a text that must give no parts.
    std::optional<std::string_view> scheme, host;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"https://app.vemra.test", "https", "app.vemra.test", {}},
      {"HTTPS://APP.vemra.test:443/{x}", "HTTPS", "APP.vemra.test", {}},
      {"https://app.vemra.test:8443/|", "https", "app.vemra.test", 8443},
      {"http://app.vemra.test:80/%", "http", "app.vemra.test", {}},
      {"wss://app.vemra.test:443/", "wss", "app.vemra.test", {}},
      {"vemrashell://localhost", "vemrashell", "localhost", {}},
      {"null", {}, {}, {}},
      {"data:text/html,x", {}, {}, {}},
      {"about:srcdoc", {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parts = read_address_parts(c.text);
    // Fatal on purpose: the lines below dereference the expected scheme and host, which exist only
    // when this agrees.
    ASSERT_EQ(parts.has_value(), c.scheme.has_value());
    if (!parts) continue;
    EXPECT_EQ(parts->scheme, *c.scheme);
    EXPECT_EQ(parts->host, *c.host);
    EXPECT_EQ(parts->port, c.port);
  }
}

TEST(ParseUrl, NormalisesForComparison) {
  struct Case {
    const char* text;
    // When false, the fields after it are not compared.
    bool ok;
    const char* host;
    // Empty when no port is written, when it is the scheme's default and when nothing follows the
    // colon. 99999 exceeds the 16-bit limit of 65535 and makes the address fail, as does "1x",
    // which is not cut down to 1.
    std::optional<std::uint16_t> port;
    const char* serialized;
  };
  const Case cases[] = {
      {"https://App.Vemra.Test/app/sundrel?x=1", true, "app.vemra.test", {}, "https://app.vemra.test/app/sundrel?x=1"},
      {"HTTPS://h.test", true, "h.test", {}, "https://h.test/"},
      {"https://h.test:443/a", true, "h.test", {}, "https://h.test/a"},
      {"https://h.test:8443/a", true, "h.test", 8443, "https://h.test:8443/a"},
      {"http://h.test:80/", true, "h.test", {}, "http://h.test/"},
      {"https://h.test:/a", true, "h.test", {}, "https://h.test/a"},
      {"https://h.test:99999/", false, "", {}, ""},
      {"https:///nohost", false, "", {}, ""},
      {"https://", false, "", {}, ""},
      {"not an address", false, "", {}, ""},
      {"/relative/path", false, "", {}, ""},
      {"https://exa mple/", false, "", {}, ""},
      {"https://h.test/%7euser", true, "h.test", {}, "https://h.test/~user"},
      {"https://h.test:x/", false, "", {}, ""},
      {"https://h.test:1x/", false, "", {}, ""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_url(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (!parsed) continue;
    EXPECT_EQ(parsed->host.value_or(""), c.host) << c.text;
    EXPECT_EQ(parsed->port, c.port) << c.text;
    EXPECT_EQ(parsed->serialized, c.serialized) << c.text;
  }
}

}  // namespace
}  // namespace vemra::address
