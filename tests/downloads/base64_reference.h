// The system's own base64 encoder, the reference the decoder's tests and the streamed
// installers are written with: padded standard base64 (OpenSSL on Linux, CryptoAPI on Windows).
#pragma once

#include <string>
#include <string_view>

namespace vemra::testing {

std::string reference_base64(std::string_view bytes);

}  // namespace vemra::testing
