// Result<T, E>: a value of type T or an error of type E, the way every layer of the library reports
// failure. Errors are values; nothing here throws. Accessing the wrong alternative is a programming
// error and ends the process (an internal invariant, never a condition caused by input).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace veln {

// The error alternative under construction: `return Err(error);` converts into any Result whose
// error type can be built from it.
template <class E>
struct Unexpected {
  E error;
};

template <class E>
Unexpected<std::decay_t<E>> Err(E&& error) {
  return {std::forward<E>(error)};
}

[[noreturn]] inline void ResultAccessFailure(const char* what) {
  std::fprintf(stderr, "veln_sdk: internal error: %s\n", what);
  std::abort();
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& value) : state_(std::in_place_index<0>, value) {}  // NOLINT: implicit by design
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Result> &&
                                              !std::is_same_v<std::decay_t<U>, T>>>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT
  template <class G>
  Result(Unexpected<G> error)  // NOLINT
      : state_(std::in_place_index<1>, std::move(error.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return Checked<0>("value() of an error result"); }
  const T& value() const& { return const_cast<Result*>(this)->value(); }
  T&& value() && { return std::move(value()); }

  E& error() & { return Checked<1>("error() of a successful result"); }
  const E& error() const& { return const_cast<Result*>(this)->error(); }
  E&& error() && { return std::move(error()); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  template <std::size_t I>
  auto& Checked(const char* what) {
    if (state_.index() != I) ResultAccessFailure(what);
    return std::get<I>(state_);
  }

  std::variant<T, E> state_;
};

// A result that carries no value on success.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  template <class G>
  Result(Unexpected<G> error) : error_(std::move(error.error)) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  void value() const {
    if (error_) ResultAccessFailure("value() of an error result");
  }
  E& error() & {
    if (!error_) ResultAccessFailure("error() of a successful result");
    return *error_;
  }
  const E& error() const& { return const_cast<Result*>(this)->error(); }
  E&& error() && { return std::move(error()); }

 private:
  std::optional<E> error_;
};

template <class E>
using Status = Result<void, E>;

}  // namespace veln

#define VELN_RESULT_CONCAT_INNER(a, b) a##b
#define VELN_RESULT_CONCAT(a, b) VELN_RESULT_CONCAT_INNER(a, b)

// The two bodies below, parameterised by the statement that leaves the function (`return` or, in
// a coroutine, `co_return`).
#define VELN_TRY_LEAVING(leave, declaration, expr)                                  \
  auto VELN_RESULT_CONCAT(veln_try_, __LINE__) = (expr);                            \
  if (!VELN_RESULT_CONCAT(veln_try_, __LINE__).ok())                                \
    leave ::veln::Err(std::move(VELN_RESULT_CONCAT(veln_try_, __LINE__)).error()); \
  declaration = std::move(VELN_RESULT_CONCAT(veln_try_, __LINE__)).value()

#define VELN_CHECK_LEAVING(leave, expr)                               \
  do {                                                                \
    auto veln_check_result = (expr);                                  \
    if (!veln_check_result.ok()) leave ::veln::Err(std::move(veln_check_result).error()); \
  } while (0)

// VELN_TRY(auto x, expr): evaluates expr (a Result); on error returns the error from the enclosing
// function, otherwise declares x from the value.
#define VELN_TRY(declaration, expr) VELN_TRY_LEAVING(return, declaration, expr)

// VELN_CHECK(expr): evaluates expr (a Result, possibly void) and returns its error if it failed.
#define VELN_CHECK(expr) VELN_CHECK_LEAVING(return, expr)

// The coroutine forms: the error leaves through co_return.
//   VELN_CO_TRY(transport::UnaryReply reply, co_await transport.Unary(path, body, options));
#define VELN_CO_TRY(declaration, expr) VELN_TRY_LEAVING(co_return, declaration, expr)
#define VELN_CO_CHECK(expr) VELN_CHECK_LEAVING(co_return, expr)
