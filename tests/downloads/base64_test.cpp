#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/downloads/base64_reference.h"
#include "src/downloads/base64.h"

namespace vemra::downloads {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string reference_encode(const std::vector<std::uint8_t>& bytes) { return testing::reference_base64(as_text(bytes)); }

struct DecodeCase {
  std::string text;
  std::string bytes;  // the decoded bytes, when accepted
  bool accepted;
};

TEST(DecodeBase64, Cases) {
  const std::string long_clean = "QUJDREVG" "QUJDREVG" "QUJDREVG" "QUJDREVG";
  const std::vector<DecodeCase> cases = {
      {"", "", true},
      {"QQ", "A", true},
      {"QQ==", "A", true},
      {"QUI", "AB", true},
      {"QUJD", "ABC", true},
      {"Q", "", true},
      {"QUJDR", "ABC", true},
      {"QUJD\r\nREVG", "ABCDEF", true},
      {" Q\tU J\nD\r", "ABC", true},
      {"QUJD=", "ABC", true},
      {"QUJD=!!not base64 at all-_", "ABC", true},
      {"QQ=A", "A", true},
      {"=QUJD", "", true},
      {"+/+/", "\xfb\xff\xbf", true},
      {long_clean, "ABCDEFABCDEFABCDEFABCDEF", true},
      {long_clean + "\n" + long_clean, "ABCDEFABCDEFABCDEFABCDEFABCDEFABCDEFABCDEFABCDEF", true},
      {long_clean + "QUJ=" + long_clean, "ABCDEFABCDEFABCDEFABCDEFAB", true},
      {"QUJD-", "", false},
      {"QUJD_", "", false},
      {"QUJD\vREVG", "", false},
      {"QUJD\fREVG", "", false},
      {"QUJD\xd8\xa7", "", false},
      {std::string("QU\0JD", 5), "", false},
      {long_clean + long_clean + "REV-" + long_clean, "", false},
  };
  for (const DecodeCase& c : cases) {
    auto decoded = decode_base64(c.text);
    ASSERT_EQ(decoded.ok(), c.accepted) << c.text;
    if (decoded.ok()) {
      EXPECT_EQ(as_text(decoded.value()), c.bytes) << c.text;
    } else {
      EXPECT_EQ(decoded.error(), "bad base64") << c.text;
    }
  }
}

// Random data of every small length and a large one, encoded by the reference, decoded back
// padded, unpadded, and broken into lines.
TEST(DecodeBase64, RoundTripsTheReferenceEncoder) {
  std::mt19937 random(20261231);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 64; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {1000, 4096, 65537, 2 * 1024 * 1024 + 1});
  for (std::size_t length : lengths) {
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::string padded = reference_encode(bytes);
    std::string unpadded = padded.substr(0, padded.find('='));
    std::string lines;
    for (std::size_t i = 0; i < padded.size(); i += 76) lines += padded.substr(i, 76) + "\r\n";

    for (const std::string& text : {padded, unpadded, lines}) {
      auto decoded = decode_base64(text);
      ASSERT_TRUE(decoded.ok()) << length;
      ASSERT_EQ(decoded.value(), bytes) << length;
    }
  }
}

// The rule read naively, one byte at a time, for checking the fast paths against.
std::optional<std::string> naive_decode(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int pending = 0;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') break;
    std::size_t value = alphabet.find(c);
    if (value == std::string::npos) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      bytes.push_back(static_cast<char>((bits >> pending) & 0xFF));
    }
  }
  return bytes;
}

// Every byte value at every place of a few blocks of clean text, so each fast path meets
// each byte in each lane.
TEST(DecodeBase64, EveryByteEverywhereAgreesWithTheRule) {
  const std::string clean = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3ODkrLw";
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 72; ++at) {
      std::string text = clean;
      text[at] = static_cast<char>(byte);
      auto expected = naive_decode(text);
      auto decoded = decode_base64(text);
      ASSERT_EQ(decoded.ok(), expected.has_value()) << "byte " << byte << " at " << at;
      if (decoded.ok()) {
        ASSERT_EQ(as_text(decoded.value()), *expected) << "byte " << byte << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace vemra::downloads
