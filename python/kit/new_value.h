// New Python values from C++ ones, for method bodies that return a str or bytes (lock held).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

// A str from UTF-8 text; text that is not UTF-8 raises UnicodeDecodeError.
inline PyResult NewStr(std::string_view text) {
  return Checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

inline PyResult NewBytes(std::span<const std::uint8_t> bytes) {
  return Checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<Py_ssize_t>(bytes.size())));
}

// A bytes object of `size` bytes written by `fill(std::span<std::uint8_t>)`, straight into the
// object's own storage; nothing else sees the object before `fill` returns.
template <class Fill>
PyResult NewBytesFilledBy(std::size_t size, const Fill& fill) {
  VELN_TRY(Ref bytes, Checked(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size))));
  fill(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(PyBytes_AS_STRING(bytes.get())),
                               size));
  return bytes;
}

}  // namespace veln::py
