// Glob patterns over whole labels: "*" is any run of characters (none included), every other
// character stands for itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemra::context {

class LabelGlob {
 public:
  // Every text is a valid pattern.
  explicit LabelGlob(std::string pattern);

  const std::string& text() const { return text_; }

  // Whole-label, case-sensitive match. Does not allocate.
  bool matches(std::string_view label) const noexcept;
  // The same, with ASCII letters compared without case (host names); the pattern's own letters
  // must then be lower case.
  bool matches_ignoring_ascii_case(std::string_view label) const noexcept;

 private:
  template <class Equal>
  bool match_with(std::string_view label, Equal equal) const noexcept;

  std::string text_;
  // The literal runs between the stars, in order.
  std::vector<std::string> pieces_;
  bool starts_with_star_ = false;
  bool ends_with_star_ = false;
};

}  // namespace vemra::context
