// Ref: the owner of one strong reference to a Python object (or of none). Dropping a Ref releases
// its reference, so every early return on an error path releases what was built so far.
//
// A Ref is created, copied from and dropped only while the interpreter lock is held; it may be
// moved between threads in between (a result built on a worker and handed to the event loop).
#pragma once

#include <utility>

#include "python/kit/python.h"

namespace veln::py {

class Ref {
 public:
  Ref() = default;
  // Takes over a new reference, as returned by most of the C API (null when the call failed).
  static Ref Steal(PyObject* object) { return Ref(object); }
  // Adds a reference to a borrowed object.
  static Ref Borrow(PyObject* object) { return Ref(Py_XNewRef(object)); }

  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    Ref(std::move(other)).swap(*this);
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives the reference to the caller (for returning to the interpreter).
  PyObject* release() { return std::exchange(object_, nullptr); }

 private:
  explicit Ref(PyObject* object) : object_(object) {}
  void swap(Ref& other) noexcept { std::swap(object_, other.object_); }

  PyObject* object_ = nullptr;
};

}  // namespace veln::py
