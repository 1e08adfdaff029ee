#include "context/label_glob.h"

#include <algorithm>
#include <utility>

namespace vemra::context {

LabelGlob::LabelGlob(std::string pattern) : text_(std::move(pattern)) {
  starts_with_star_ = !text_.empty() && text_.front() == '*';
  ends_with_star_ = !text_.empty() && text_.back() == '*';
  std::string_view rest = text_;
  while (!rest.empty()) {
    const auto star = rest.find('*');
    const auto piece = rest.substr(0, star);
    if (!piece.empty()) pieces_.emplace_back(piece);
    if (star == std::string_view::npos) break;
    rest.remove_prefix(star + 1);
  }
}

namespace {

bool same_byte(char a, char b) { return a == b; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_byte_ignoring_ascii_case(char a, char b) { return ascii_lower(a) == ascii_lower(b); }

template <class Equal>
bool has_at(std::string_view text, std::size_t at, std::string_view piece, Equal equal) {
  return at + piece.size() <= text.size() &&
         std::equal(piece.begin(), piece.end(), text.begin() + static_cast<std::ptrdiff_t>(at), equal);
}

}  // namespace

// Pieces are placed leftmost-first: a literal run anchored by stars on both sides can only
// gain by being found as early as possible, so no backtracking is needed.
template <class Equal>
bool LabelGlob::match_with(std::string_view label, Equal equal) const noexcept {
  if (pieces_.empty()) return starts_with_star_ || label.empty();
  std::size_t first = 0;
  std::size_t last = pieces_.size();
  std::size_t begin = 0;
  std::size_t end = label.size();
  if (!starts_with_star_) {
    if (!has_at(label, 0, pieces_.front(), equal)) return false;
    begin = pieces_.front().size();
    ++first;
  }
  if (!ends_with_star_ && first < last) {
    const std::string& tail = pieces_.back();
    if (tail.size() > end - begin || !has_at(label, end - tail.size(), tail, equal)) return false;
    end -= tail.size();
    --last;
  } else if (!ends_with_star_) {
    // A pattern without stars: the one piece must be the whole label.
    return begin == end;
  }
  for (std::size_t i = first; i < last; ++i) {
    const std::string_view window = label.substr(begin, end - begin);
    const auto found = std::search(window.begin(), window.end(), pieces_[i].begin(),
                                   pieces_[i].end(), equal);
    if (found == window.end()) return false;
    begin += static_cast<std::size_t>(found - window.begin()) + pieces_[i].size();
  }
  return true;
}

bool LabelGlob::matches(std::string_view label) const noexcept {
  return match_with(label, same_byte);
}

bool LabelGlob::matches_ignoring_ascii_case(std::string_view label) const noexcept {
  return match_with(label, same_byte_ignoring_ascii_case);
}

}  // namespace vemra::context
