// The chunk decoder (a table and vector decoder) gives what a plain reading of the rule gives:
// blanks skipped, the first '=' ends the input, any other byte outside the alphabet fails,
// six bits a character, leftover bits dropped.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "src/downloads/base64.h"

namespace {

std::optional<std::vector<std::uint8_t>> reference_decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int pending = 0;
  for (char ch : text) {
    int value;
    if (ch >= 'A' && ch <= 'Z') {
      value = ch - 'A';
    } else if (ch >= 'a' && ch <= 'z') {
      value = ch - 'a' + 26;
    } else if (ch >= '0' && ch <= '9') {
      value = ch - '0' + 52;
    } else if (ch == '+') {
      value = 62;
    } else if (ch == '/') {
      value = 63;
    } else if (ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ') {
      continue;
    } else if (ch == '=') {
      break;
    } else {
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> pending));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto expected = reference_decode(text);
  auto decoded = vemra::downloads::decode_base64(text);
  if (decoded.ok() != expected.has_value()) std::abort();
  if (!decoded.ok()) {
    if (decoded.error() != "bad base64") std::abort();
  } else if (decoded.value() != *expected) {
    std::abort();
  }
  // The buffer form the chunks use agrees, and stays inside the capacity it asks for.
  std::vector<std::uint8_t> buffer(vemra::downloads::decoded_capacity(size));
  auto length = vemra::downloads::decode_base64_into(text, buffer.data());
  if (length.has_value() != expected.has_value()) std::abort();
  if (length && (*length > buffer.size() || !std::equal(expected->begin(), expected->end(), buffer.begin()) ||
                 *length != expected->size())) {
    std::abort();
  }
  return 0;
}
