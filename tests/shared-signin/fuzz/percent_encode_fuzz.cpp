// Encoding keeps only letters, digits and "-._~", escapes the rest as "%XX"
// in upper-case hex, and decodes back to the very bytes it was given.
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared-signin/url.h"

using namespace vemra::shared_signin;

namespace {

bool kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is not what the encoder writes
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string encoded = percent_encode(text);
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (kept(encoded[i])) {
      decoded += encoded[i];
      continue;
    }
    if (encoded[i] != '%' || i + 2 >= encoded.size()) std::abort();
    const int high = hex(encoded[i + 1]), low = hex(encoded[i + 2]);
    if (high < 0 || low < 0) std::abort();
    const char byte = static_cast<char>(high * 16 + low);
    if (kept(byte)) std::abort();  // a kept byte is never escaped
    decoded += byte;
    i += 2;
  }
  if (decoded != text) std::abort();
  return 0;
}
