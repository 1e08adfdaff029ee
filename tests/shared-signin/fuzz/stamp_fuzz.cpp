// The stamp reader gives 0 or a value whose decimal text reads back the same
// and whose digits stand in the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared-signin/state_folder.h"

using namespace vemra::shared_signin;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int64_t value = parse_signed_out_at(text);
  if (value == 0) return 0;
  const std::string decimal = std::to_string(value);
  if (parse_signed_out_at(decimal) != value) std::abort();
  if (parse_signed_out_at(" \t" + decimal + "\r\n") != value) std::abort();
  if (value > 0 && parse_signed_out_at("+" + decimal) != value) std::abort();
  // The value's digits stand in the text as they are, after any leading zeros.
  const std::string digits = decimal.substr(value < 0 ? 1 : 0);
  if (text.find(digits) == std::string_view::npos) std::abort();
  return 0;
}
