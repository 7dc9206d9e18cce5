// New Python values from C++ ones, for method bodies that return a str or bytes (lock held).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

}  // namespace veln::py
