// The shared sign-in record that the maker's desktop programs leave for each
// other, its text form and the rules a record must pass. The text form is an
// interface between programs, so it is fixed to the byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemra::shared_signin {

struct SharedRecord {
  std::uint8_t v = 1;
  std::string user_id;
  std::string refresh_token;
  std::int64_t updated_at = 0;
  bool operator==(const SharedRecord&) const = default;
};

// Every byte is an ASCII letter, digit or one of "+-./=_~". Empty passes.
bool check_token_chars(std::string_view text);

// 1 to 64 bytes of ASCII letters, digits, "-" and "_".
bool valid_user_id(std::string_view text);

// 16 to 4096 bytes that pass check_token_chars.
bool valid_refresh_token(std::string_view text);

// A version 1 record stamped now, or nothing when either text breaks the rules.
std::optional<SharedRecord> make_shared_record(std::string_view user_id,
                                               std::string_view refresh_token);

// Compact JSON with the members in field order.
std::string shared_record_to_json(const SharedRecord& record);

// Reads a stored text: one JSON object or array (whitespace around allowed),
// then the record rules. Nothing when either step fails.
std::optional<SharedRecord> parse_shared_record(std::string_view text);

}  // namespace vemra::shared_signin
