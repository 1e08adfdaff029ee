// A value or the reason there is none. The library is shared by all the maker's desktop programs
// and knows nothing of the shell, so it keeps this small type, typed by its own error kinds
// (NetError, LockError, VaultFailure), instead of the shell's text-only Result.
#pragma once

#include <utility>
#include <variant>

namespace vemra::shared_signin {

template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<E> fail(E error) {
  return Unexpected<E>{std::move(error)};
}

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
  Expected(Unexpected<F> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const E& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

}  // namespace vemra::shared_signin
