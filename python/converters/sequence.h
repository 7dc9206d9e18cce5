// Argument kinds of the transaction methods beyond the kit's own: a 32-bit float (scores and the
// items of embeddings), an owned text, and lists. A list is any sequence except a str (a list or a
// tuple, for instance); its items are read one at a time, in order, each by its own extraction,
// and the first item that fails is the error. For Extract (kit/extract.h), lock held.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "python/kit/extract.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "python/kit/ref.h"

namespace veln::py {

// Python's float conversion, rounded to the nearest 32-bit float.
template <>
struct Extractor<float> {
  static Result<float, PyError> Convert(PyObject* object);
};

// A str, copied: items of a sequence may be dropped by the sequence once they have been read.
template <>
struct Extractor<std::string> {
  static Result<std::string, PyError> Convert(PyObject* object);
};

namespace internal {

// The number of items of a sequence that is not a str; a str or a non-sequence is a TypeError
// ("'{type}' object cannot be converted to 'Sequence'").
Result<Py_ssize_t, PyError> SequenceLength(PyObject* object);
// What a reported length may reserve up front; longer sequences grow as they are read.
inline constexpr Py_ssize_t kMaxReservedItems = 64 * 1024;

}  // namespace internal

// Byte sequences have their own extraction (converters/byte_sequence.h).
template <class T>
  requires(!std::same_as<T, std::uint8_t>)
struct Extractor<std::vector<T>> {
  static Result<std::vector<T>, PyError> Convert(PyObject* object) {
    VELN_TRY(const Py_ssize_t size, internal::SequenceLength(object));
    std::vector<T> items;
    items.reserve(static_cast<std::size_t>(std::min(size, internal::kMaxReservedItems)));
    for (Py_ssize_t i = 0; i < size; ++i) {
      VELN_TRY(const Ref item, Checked(PySequence_GetItem(object, i)));
      VELN_TRY(T value, Extractor<T>::Convert(item.get()));
      items.push_back(std::move(value));
    }
    return items;
  }
};

}  // namespace veln::py
