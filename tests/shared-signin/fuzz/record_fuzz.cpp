// Any text either gives no record or a record that passes every rule and
// survives its own text form.
#include <cstdlib>
#include <string_view>

#include "shared-signin/record.h"

using namespace vemra::shared_signin;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = parse_shared_record(text);
  if (!record) return 0;
  if (record->v != 1 || !valid_user_id(record->user_id) || !valid_refresh_token(record->refresh_token))
    std::abort();
  const std::string json = shared_record_to_json(*record);
  if (!json.starts_with("{\"v\":1,\"user_id\":\"") || !json.ends_with("}")) std::abort();
  if (parse_shared_record(json) != record) std::abort();
  return 0;
}
