// A value or an error text, as one result type: commands and platform calls
// answer with this instead of throwing across the event loop or the router.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace vemra {

// The failure text of a page command or a platform request.
struct CommandError {
  std::string text;
  bool operator==(const CommandError&) const = default;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(CommandError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, CommandError> v_;
};

// Success without a value.
struct Done {
  bool operator==(const Done&) const = default;
};
using Status = Result<Done>;
inline Status ok_status() { return Done{}; }

// What a page command answers: a JSON value or its error text.
using CommandResult = Result<nlohmann::json>;

inline CommandError error(std::string text) { return CommandError{std::move(text)}; }

}  // namespace vemra
