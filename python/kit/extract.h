// Typed extractors: the value of a bound argument as a C++ value.
//
//   VELN_TRY(double veln, Extract<double>(args[0]));
//   VELN_TRY(std::optional<std::uint64_t> epoch, Extract<std::optional<std::uint64_t>>(args[1]));
//   VELN_TRY(double timeout, ExtractOr(args[0], 120.0));
//
// A value of the wrong Python type raises TypeError "argument '{name}': {reason}", whose __cause__
// is the conversion's own TypeError. Only an exact TypeError is named this way: every other
// failure of a conversion (a subclass of TypeError raised by __index__ or __float__, OverflowError
// for an integer out of range, UnicodeEncodeError for a str that is not valid text) passes through
// unchanged. Views (std::string_view, BytesView) borrow
// from the argument and stay valid for the length of the call.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "python/kit/arguments.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "python/kit/ref.h"
#include "types/record/traits.h"

namespace veln::py {

// The contents of a `bytes` object (a subclass is accepted, bytearray is not).
using BytesView = std::span<const std::uint8_t>;

template <class T>
struct Extractor;

// A `str`, as its UTF-8 text.
template <>
struct Extractor<std::string_view> {
  static Result<std::string_view, PyError> Convert(PyObject* object);
};

template <>
struct Extractor<BytesView> {
  static Result<BytesView, PyError> Convert(PyObject* object);
};

// Python's float conversion: a float, an int, or any object with __float__ or __index__.
template <>
struct Extractor<double> {
  static Result<double, PyError> Convert(PyObject* object);
};

namespace internal {

// An int, or an object with __index__, within the range of a 64-bit integer.
Result<std::int64_t, PyError> ConvertSigned(PyObject* object);
Result<std::uint64_t, PyError> ConvertUnsigned(PyObject* object);
PyError IntegerOutOfRange(int bits, bool is_signed);

}  // namespace internal

template <std::integral T>
  requires(!std::same_as<T, bool>)
struct Extractor<T> {
  static Result<T, PyError> Convert(PyObject* object) {
    constexpr bool kSigned = std::numeric_limits<T>::is_signed;
    if constexpr (kSigned) {
      VELN_TRY(const std::int64_t value, internal::ConvertSigned(object));
      if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        return Err(internal::IntegerOutOfRange(std::numeric_limits<T>::digits + 1, true));
      }
      return static_cast<T>(value);
    } else {
      VELN_TRY(const std::uint64_t value, internal::ConvertUnsigned(object));
      if (value > std::numeric_limits<T>::max()) {
        return Err(internal::IntegerOutOfRange(std::numeric_limits<T>::digits, false));
      }
      return static_cast<T>(value);
    }
  }
};

// None (or an omitted argument) is absent; anything else is converted as T.
template <class T>
struct Extractor<std::optional<T>> {
  static Result<std::optional<T>, PyError> Convert(PyObject* object) {
    if (object == nullptr || object == Py_None) return std::optional<T>();
    VELN_TRY(T value, Extractor<T>::Convert(object));
    return std::optional<T>(std::move(value));
  }
};

namespace internal {

// Names the argument in a TypeError; other errors pass through.
PyError NameArgument(std::string_view name, PyError error);
// A required argument or one whose default the body applies was read with Extract.
[[noreturn]] void OmittedArgument(std::string_view name);

}  // namespace internal

template <class T>
Result<T, PyError> Extract(const Argument& argument) {
  if constexpr (!types::record::IsOptional<T>::value) {
    if (argument.value == nullptr) internal::OmittedArgument(argument.name);
  }
  auto result = Extractor<T>::Convert(argument.value);
  if (!result.ok()) return Err(internal::NameArgument(argument.name, std::move(result).error()));
  return std::move(result).value();
}

// The argument's value, or `fallback` when it was omitted (the default of its text signature).
template <class T>
Result<T, PyError> ExtractOr(const Argument& argument, T fallback) {
  if (argument.value == nullptr) return fallback;
  return Extract<T>(argument);
}

}  // namespace veln::py
