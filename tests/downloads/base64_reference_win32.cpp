#include "tests/downloads/base64_reference.h"

#include <windows.h>
#include <wincrypt.h>

#include <stdexcept>

namespace vemra::testing {

std::string reference_base64(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  const auto size = static_cast<DWORD>(bytes.size());
  constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD length = 0;
  if (!CryptBinaryToStringA(data, size, kFlags, nullptr, &length)) throw std::runtime_error("CryptBinaryToStringA");
  std::string text(length, '\0');
  if (!CryptBinaryToStringA(data, size, kFlags, text.data(), &length)) throw std::runtime_error("CryptBinaryToStringA");
  text.resize(length);  // without the closing NUL
  return text;
}

}  // namespace vemra::testing
