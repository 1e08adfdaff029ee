/*
 * Turns a sign-in record into JSON text and back, refusing what breaks its rules. Parsing runs
 * nlohmann's event parser over RecordReader, which checks kinds, duplicate names and integer
 * ranges as values arrive; a handler that returns false ends the parse. The reader takes either an
 * object with named members or an array in fixed order. parse_shared_record then checks the
 * version, user id and token, using the same validators that make_shared_record applies before it
 * builds a record.
 */
#include "shared-signin/record.h"

#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "shared-signin/clock.h"

namespace vemra::shared_signin {
namespace {

bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Reads the record's JSON value event by event, so that duplicate names and
// numbers written with a fraction or exponent can be refused, which a parsed
// document no longer shows.
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  SharedRecord record;

  // All fields present, and the array form had three or four elements.
  bool complete() const {
    // updated_at is optional in both forms and keeps its initial value when absent, so
    // [1,"u1","abcdefghijklmnop"] is complete with three elements.
    if (array_) return elements_ == 3 || elements_ == 4;
    return seen_.count("v") && seen_.count("user_id") && seen_.count("refresh_token");
  }

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t value) override {
    // nlohmann gives negative integers here; they fit int64 by construction.
    return integer(value < 0, static_cast<std::uint64_t>(value));
  }
  bool number_unsigned(number_unsigned_t value) override { return integer(false, value); }
  // 1.0 and 1e0 arrive here, as does an integer too large for 64 bits, so a known field refuses
  // them while an unknown member may hold them.
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return false; }
  bool string(string_t& value) override {
    // At depth 0 the whole text is a bare string and is refused; deeper than 1 the string lies
    // inside a skipped value and is accepted unread. scalar() and integer() open with the same
    // test.
    if (depth_ != 1) return depth_ > 1;
    const Field field = current_field();
    if (field == Field::UserId) record.user_id = value;
    else if (field == Field::RefreshToken) record.refresh_token = value;
    else if (field != Field::Skipped) return false;
    return next_element();
  }

  bool start_object(std::size_t) override { return open(/*is_array=*/false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(/*is_array=*/true); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    // Duplicates are refused for unknown names too, but only at the top level; names inside
    // skipped values have already returned.
    if (!seen_.insert(name).second) return false;
    key_ = name;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Field { V, UserId, RefreshToken, UpdatedAt, Skipped, TooMany };

  Field current_field() const {
    if (array_) {
      switch (elements_) {
        case 0: return Field::V;
        case 1: return Field::UserId;
        case 2: return Field::RefreshToken;
        case 3: return Field::UpdatedAt;
        default: return Field::TooMany;
      }
    }
    if (key_ == "v") return Field::V;
    if (key_ == "user_id") return Field::UserId;
    if (key_ == "refresh_token") return Field::RefreshToken;
    if (key_ == "updated_at") return Field::UpdatedAt;
    return Field::Skipped;
  }

  bool next_element() {
    ++elements_;
    return true;
  }

  // A value of a kind no field accepts: fine only where it is skipped.
  bool scalar() {
    if (depth_ != 1) return depth_ > 1;
    return current_field() == Field::Skipped && next_element();
  }

  bool integer(bool negative, std::uint64_t magnitude) {
    if (depth_ != 1) return depth_ > 1;
    switch (current_field()) {
      case Field::V:
        if (negative && magnitude != 0) return false;
        if (magnitude > 255) return false;
        record.v = static_cast<std::uint8_t>(magnitude);
        break;
      case Field::UpdatedAt:
        if (!negative && magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
          return false;
        // A negative value comes as its two's-complement bits: -5 arrives as 2^64 - 5 and this
        // cast restores -5. That is why the limit above applies to non-negative values alone.
        record.updated_at = static_cast<std::int64_t>(magnitude);
        break;
      case Field::Skipped:
        break;
      default:
        return false;
    }
    return next_element();
  }

  bool open(bool is_array) {
    if (depth_ == 0) {
      array_ = is_array;
    } else if (depth_ == 1 && current_field() != Field::Skipped) {
      return false;  // no field holds a container
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    // Back at depth 1, a skipped container has just ended and counts as one element; at depth 0
    // the record itself has ended.
    return depth_ != 1 || next_element();
  }

  // 0 outside the outer container, 1 among the record's own fields, more inside a skipped value:
  // {"x":{"a":[2]}} goes 1, 2, 3, 2, 1, 0.
  int depth_ = 0;
  bool array_ = false;
  std::size_t elements_ = 0;
  std::string key_;
  std::set<std::string> seen_;
};

}  // namespace

// An empty text passes here; the lower bound of 16 in valid_refresh_token rejects it.
bool check_token_chars(std::string_view text) {
  for (const char c : text) {
    if (!ascii_alnum(c) && std::string_view("+-./=_~").find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

bool valid_user_id(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text) {
    if (!ascii_alnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

bool valid_refresh_token(std::string_view text) {
  return text.size() >= 16 && text.size() <= 4096 && check_token_chars(text);
}

std::optional<SharedRecord> make_shared_record(std::string_view user_id,
                                               std::string_view refresh_token) {
  if (!valid_user_id(user_id) || !valid_refresh_token(refresh_token)) return std::nullopt;
  return SharedRecord{.v = 1,
                      .user_id = std::string(user_id),
                      .refresh_token = std::string(refresh_token),
                      .updated_at = static_cast<std::int64_t>(now_unix_ms())};
}

std::string shared_record_to_json(const SharedRecord& record) {
  // Written by hand to fix the member order; valid records need no escaping,
  // and nlohmann's string escaping covers the rest.
  const auto quoted = [](const std::string& text) {
    // With replace, bytes that are not valid UTF-8 become the replacement character; the default
    // handler would throw.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  // v is an 8-bit number that std::to_string widens to int, so 1 is written as the digit 1 and not
  // as a control character.
  return "{\"v\":" + std::to_string(record.v) + ",\"user_id\":" + quoted(record.user_id) +
         ",\"refresh_token\":" + quoted(record.refresh_token) +
         ",\"updated_at\":" + std::to_string(record.updated_at) + "}";
}

std::optional<SharedRecord> parse_shared_record(std::string_view text) {
  // nlohmann skips a byte-order mark, which is not white space to the other readers.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  RecordReader reader;
  const bool parsed = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                                /*strict=*/true, /*ignore_comments=*/false);
  if (!parsed || !reader.complete()) return std::nullopt;
  const SharedRecord& r = reader.record;
  // The reader accepts any v from 0 to 255 and strings of any length, so the version and the text
  // rules are enforced here.
  if (r.v != 1 || !valid_user_id(r.user_id) || !valid_refresh_token(r.refresh_token))
    return std::nullopt;
  return r;
}

}  // namespace vemra::shared_signin
