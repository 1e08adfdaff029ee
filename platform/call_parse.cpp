#include "platform/call_parse.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace vemra::platform {
namespace {

using nlohmann::json;

constexpr const char* kNotJson = "not JSON text";
constexpr const char* kTooDeep = "nested deeper than 512 levels";
constexpr const char* kLoneSurrogate = "a lone surrogate";

// Whether any of eight bytes is a quote, a backslash, a control character or not ASCII.
bool needs_care(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  return (word & highs) || has_zero(word ^ (ones * '"')) || has_zero(word ^ (ones * '\\')) ||
         ((word - ones * 0x20) & ~word & highs);
}

void append_utf8(std::string& out, std::uint32_t code) {
  char bytes[4];
  out.append(bytes, put_utf8(bytes, code));
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<json> read();

 private:
  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[at_]; }
  void skip_space() {
    while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }
  bool take(char c) {
    skip_space();
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool string(std::string& out);
  bool utf8_sequence(std::string& out);
  bool hex4(std::uint32_t& out);
  bool number(json& out);
  bool word(std::string_view expected);

  std::string_view text_;
  std::size_t at_ = 0;
  const char* failure_ = kNotJson;  // why the text was refused
};

bool Reader::hex4(std::uint32_t& out) {
  if (text_.size() - at_ < 4) return false;
  out = 0;
  for (int k = 0; k < 4; ++k) {
    const char c = text_[at_++];
    out <<= 4;
    if (c >= '0' && c <= '9') out |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') out |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') out |= static_cast<std::uint32_t>(c - 'A' + 10);
    else return false;
  }
  return true;
}

// One multi-byte UTF-8 character, checked as RFC 3629 has it (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool Reader::utf8_sequence(std::string& out) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text_[at_ + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  if (text_.size() - at_ < length) return false;
  if (byte(1) < low || byte(1) > high) return false;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return false;
  out.append(text_.data() + at_, length);
  at_ += length;
  return true;
}

bool Reader::string(std::string& out) {
  if (peek() != '"') return false;
  ++at_;
  out.clear();
  for (;;) {
    const std::size_t start = at_;
    while (text_.size() - at_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + at_, 8);
      if (needs_care(word)) break;
      at_ += 8;
    }
    while (!at_end()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++at_;
    }
    out.append(text_.data() + start, at_ - start);
    if (at_end()) return false;
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      ++at_;
      return true;
    }
    if (c < 0x20) return false;
    if (c >= 0x80) {
      if (!utf8_sequence(out)) return false;
      continue;
    }
    ++at_;  // the backslash
    if (at_end()) return false;
    const char escaped = text_[at_++];
    switch (escaped) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return failure_ = kLoneSurrogate, false;  // a low one alone
        if (code >= 0xD800 && code <= 0xDBFF) {
          std::uint32_t second = 0;
          if (text_.size() - at_ < 2 || text_[at_] != '\\' || text_[at_ + 1] != 'u')
            return failure_ = kLoneSurrogate, false;
          at_ += 2;
          if (!hex4(second)) return false;
          if (second < 0xDC00 || second > 0xDFFF) return failure_ = kLoneSurrogate, false;
          code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
        }
        append_utf8(out, code);
        break;
      }
      default: return false;
    }
  }
}

// The number's own characters are read here; nlohmann reads their value, so integers, large
// integers and the double range come out exactly as nlohmann has them.
bool Reader::number(json& out) {
  const std::size_t start = at_;
  while (!at_end()) {
    const char c = text_[at_];
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E') ++at_;
    else break;
  }
  out = json::parse(text_.substr(start, at_ - start), nullptr, false);
  return !out.is_discarded() && out.is_number();
}

bool Reader::word(std::string_view expected) {
  if (text_.substr(at_, expected.size()) != expected) return false;
  at_ += expected.size();
  return true;
}

Result<json> Reader::read() {
  struct Open {
    json* container;
    bool object;
  };
  json root;
  std::vector<Open> open;
  std::string key;
  const auto fail = [this] { return Result<json>(CommandError{failure_}); };
  // The place of the value about to be read: the root, an array's next element or the
  // member named by `key`.
  const auto next_slot = [&]() -> json* {
    if (open.empty()) return &root;
    Open& top = open.back();
    if (!top.object) {
      top.container->push_back(nullptr);
      return &top.container->back();
    }
    return &(*top.container)[key];
  };
  const auto read_key = [&] {
    skip_space();
    return string(key) && take(':');
  };

  for (;;) {
    // A value.
    skip_space();
    if (at_end()) return fail();
    json* slot = next_slot();
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      if (open.size() >= static_cast<std::size_t>(kMaxCallDepth)) return Result<json>(CommandError{kTooDeep});
      ++at_;
      const bool object = c == '{';
      *slot = object ? json::object() : json::array();
      open.push_back(Open{slot, object});
      if (take(object ? '}' : ']')) {
        open.pop_back();
      } else if (object) {
        if (!read_key()) return fail();
        continue;
      } else {
        continue;
      }
    } else if (c == '"') {
      std::string text;
      if (!string(text)) return fail();
      *slot = std::move(text);
    } else if (c == 't' || c == 'f' || c == 'n') {
      if (word("true")) *slot = true;
      else if (word("false")) *slot = false;
      else if (word("null")) *slot = nullptr;
      else return fail();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      if (!number(*slot)) return fail();
    } else {
      return fail();
    }

    // What follows a value: the next member or element, or the end of containers.
    for (;;) {
      if (open.empty()) {
        skip_space();
        if (!at_end()) return fail();
        return root;
      }
      const bool object = open.back().object;
      if (take(',')) {
        if (object && !read_key()) return fail();
        break;
      }
      if (!take(object ? '}' : ']')) return fail();
      open.pop_back();
    }
  }
}

}  // namespace

Result<nlohmann::json> parse_call_arguments(std::string_view text) { return Reader(text).read(); }

}  // namespace vemra::platform
