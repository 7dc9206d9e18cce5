// PyError: a Python exception as a value, the error type of everything in the module that can fail.
//
// It is one of two things:
// - a pending exception made of a built-in exception type and an owned message, which is turned
//   into an interpreter object only when it is raised; creating and dropping one needs no lock;
// - an exception the interpreter raised, taken out of the interpreter with Fetch(); it holds a
//   Python object and is therefore dropped only with the interpreter lock held.
#pragma once

#include <string>
#include <variant>

#include "common/result.h"
#include "python/kit/python.h"
#include "python/kit/ref.h"

namespace veln::py {

class PyError {
 public:
  static PyError TypeError(std::string message) { return {PyExc_TypeError, std::move(message)}; }
  static PyError ValueError(std::string message) { return {PyExc_ValueError, std::move(message)}; }
  static PyError OverflowError(std::string message) {
    return {PyExc_OverflowError, std::move(message)};
  }
  static PyError RuntimeError(std::string message) {
    return {PyExc_RuntimeError, std::move(message)};
  }

  // Takes the interpreter's current exception out of the interpreter (lock held). Called right
  // after a C API call reported failure.
  static PyError Fetch();

  // An error holding `exception`, an exception instance (lock held).
  static PyError OfObject(Ref exception) { return PyError(std::move(exception)); }

  // Whether the exception is an instance of `type` or of a subclass (lock held).
  bool Is(PyObject* type) const;
  // Whether the exception's class is exactly `type` (lock held).
  bool IsExactly(PyObject* type) const;
  // The display text, the exception's str() (lock held).
  std::string message() const;
  // Makes this the interpreter's current exception (lock held). Returns null, so that an entry
  // point can `return std::move(error).Raise();`.
  PyObject* Raise() &&;
  // The exception as an interpreter object, created now if it is still pending (lock held). Null
  // only when the interpreter could not create it (the cause is then the current exception).
  Ref Object() &&;

 private:
  struct Pending {
    PyObject* type;  // a built-in exception class, which lives as long as the interpreter
    std::string message;
  };

  PyError(PyObject* type, std::string message) : state_(Pending{type, std::move(message)}) {}
  explicit PyError(Ref exception) : state_(std::move(exception)) {}

  std::variant<Pending, Ref> state_;
};

// A new Python object or the exception that prevented it: what every conversion returns.
using PyResult = Result<Ref, PyError>;

// The new reference a C API call returned, or, when it returned null, the exception it raised.
inline PyResult Checked(PyObject* new_reference) {
  if (new_reference == nullptr) return Err(PyError::Fetch());
  return Ref::Steal(new_reference);
}

}  // namespace veln::py
