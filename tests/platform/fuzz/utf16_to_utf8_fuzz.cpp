// The channel's UTF-16 to UTF-8 conversion against a plain one: the same bytes for every text,
// the same refusal at a lone surrogate, and never a write past the room it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gtk/web-extension/utf16_to_utf8.h"
#include "platform/plain_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t length = size / 2;
  auto units = std::make_unique<char16_t[]>(length + 1);
  std::memcpy(units.get(), data, length * 2);
  // Exactly the promised room, so the sanitizer sees any write beyond it.
  auto out = std::make_unique<char[]>(length * vemra::web_extension::kUtf8PerUnit + 1);
  std::size_t written = 0;
  const bool ok = vemra::web_extension::utf16_to_utf8(units.get(), length, out.get(), written);
  const auto plain = vemra::web_extension::testing::plain_utf8(units.get(), length);
  if (ok != plain.has_value()) std::abort();
  if (ok && (written != plain->size() || std::memcmp(out.get(), plain->data(), written) != 0)) std::abort();
  return 0;
}
