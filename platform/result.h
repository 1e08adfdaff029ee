// A value or the failure that stands in its place, as one result type: commands and platform
// calls answer with this instead of throwing across the event loop or the router.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

namespace vemra::platform {

// Why a request failed, in the text its caller shows or hands on: a page command's refusal, an
// OS, loader or GTK failure.
struct Failure {
  std::string text;
  bool operator==(const Failure&) const = default;
};

// A page command's failure is a Failure like any other: the page receives its text.
using CommandError = Failure;

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  // The failure itself, to pass on as the answer of a caller with another value type.
  const Failure& failure() const& { return std::get<1>(v_); }
  Failure&& failure() && { return std::get<1>(std::move(v_)); }
  const std::string& error() const { return failure().text; }

 private:
  std::variant<T, Failure> v_;
};

// Success without a value.
struct Done {
  bool operator==(const Done&) const = default;
};
using Status = Result<Done>;
inline Status ok_status() { return Done{}; }

// What a page command answers: a JSON value or its failure.
using CommandResult = Result<nlohmann::json>;

}  // namespace vemra::platform
