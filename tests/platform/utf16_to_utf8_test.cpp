// The channel's UTF-16 to UTF-8 conversion against a plain one, with the odd unit placed at
// every position around its sixteen- and eight-unit blocks.
#include "platform/gtk/web-extension/utf16_to_utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/plain_utf8.h"

namespace vemra::web_extension {
namespace {

// Gives the converter kUtf8PerUnit bytes for each unit, plus one so that the buffer is not empty
// for empty text. The size it reports cuts the unused rest away, and a refusal becomes nullopt.
std::optional<std::string> fast(const std::u16string& text) {
  std::string out(text.size() * kUtf8PerUnit + 1, '\0');
  std::size_t written = 0;
  if (!utf16_to_utf8(text.data(), text.size(), out.data(), written)) return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<std::string> plain(const std::u16string& text) { return testing::plain_utf8(text.data(), text.size()); }

TEST(Utf16ToUtf8, AsciiOfEveryLengthAroundTheBlocks) {
  for (std::size_t length = 0; length <= 70; ++length) {
    std::u16string text;
    // Since i stays below 70, the units run from '!' to 'f' without a repeat, so a block written
    // twice or out of place changes the result.
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'!' + i % 90);
    SCOPED_TRACE(length);
    EXPECT_EQ(fast(text), plain(text));
  }
}

TEST(Utf16ToUtf8, OddUnitsAtEveryPositionOfTheBlocks) {
  // The last ASCII, the first two-byte unit, three-byte units, a pair, and lone surrogates.
  const std::u16string odd[] = {u"\x7f", u"\x80", u"\xe9", u"\x7ff", u"\x800", u"\x20ac", u"\xffff",
                                u"\U0001F600", std::u16string(1, u'\xd800'), std::u16string(1, u'\xdc00'),
                                std::u16string(1, u'\xdbff'), std::u16string(1, u'\xdfff'), std::u16string(1, u'\0')};
  for (const auto& unit : odd) {
    for (std::size_t length : {8u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 48u}) {
      // A surrogate pair takes two units, so its last start is length - 2. The filler shrinks by
      // the same amount and the whole text keeps `length` units.
      for (std::size_t at = 0; at + unit.size() <= length; ++at) {
        std::u16string text(length - unit.size(), u'a');
        text.insert(at, unit);
        SCOPED_TRACE(::testing::Message() << "unit " << static_cast<unsigned>(unit[0]) << " at " << at << " of " << length);
        EXPECT_EQ(fast(text), plain(text));
      }
    }
  }
}

TEST(Utf16ToUtf8, PairsSplitAcrossABlockAndLoneHalvesAtTheEnd) {
  // 7, 15 and 31 put the high half last in an eight-unit block and the low half first in the next;
  // 8 and 16 start a block with the pair.
  for (std::size_t at : {7u, 8u, 15u, 16u, 31u}) {
    std::u16string text(40, u'b');
    text[at] = u'\xd83d';
    text[at + 1] = u'\xde00';
    EXPECT_EQ(fast(text), plain(text)) << at;
    // Spelled out without the plain conversion, so a fault shared by both would show: at 7 this is
    // 7 + 4 + 31 = 42 bytes.
    EXPECT_EQ(fast(text), std::string(at, 'b') + "\xf0\x9f\x98\x80" + std::string(40 - at - 2, 'b'));
  }
  EXPECT_EQ(fast(std::u16string(16, u'c') + u'\xd83d'), std::nullopt);
  EXPECT_EQ(fast(u'\xde00' + std::u16string(16, u'c')), std::nullopt);
  // The first high half is followed by another high half, so the text is refused although a whole
  // pair comes after it.
  EXPECT_EQ(fast(std::u16string(1, u'\xd83d') + u'\xd83d' + u'\xde00'), std::nullopt);
}

TEST(Utf16ToUtf8, MixedTextAsThePlainConversionHasIt) {
  const std::u16string text = u"base64/AAAA+salam \x0633\x0644\x0627\x0645 \x20ac\U0001F600 end of a block......";
  // Each cut shifts the rest against the blocks. One cut falls inside the emoji's pair and leaves
  // a lone low half in front; the last leaves empty text.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const std::u16string part = text.substr(cut);
    EXPECT_EQ(fast(part), plain(part)) << cut;
  }
}

}  // namespace
}  // namespace vemra::web_extension
