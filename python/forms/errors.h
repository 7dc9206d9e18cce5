// The error conversions: a failure of the library as the Python exception that carries its display
// text, with no prefix. Bad arguments become ValueError (to_py_val_err), every other failure
// RuntimeError (to_py_err). The text is rendered once, here, and the error released; the exception
// object itself is made only when it is raised, so no lock is needed.
#pragma once

#include <concepts>
#include <string>

#include "python/kit/py_error.h"

namespace veln::py {

// An error of the library: its message() is its display text.
template <class E>
concept DisplayError = requires(const E& error) {
  { error.message() } -> std::convertible_to<std::string>;
};

template <DisplayError E>
PyError to_py_val_err(const E& error) {
  return PyError::ValueError(std::string(error.message()));
}

template <DisplayError E>
PyError to_py_err(const E& error) {
  return PyError::RuntimeError(std::string(error.message()));
}

}  // namespace veln::py
