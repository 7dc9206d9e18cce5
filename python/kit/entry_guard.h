// The boundary between the interpreter and C++: every function the interpreter calls (method
// entry points, type slots, callbacks, the module's execution step) runs its body through
// Guarded, so that no C++ exception ever unwinds into the interpreter. Running out of memory
// (std::bad_alloc, or a container asked to outgrow its limits) raises MemoryError; any other
// exception is a fault of the library and raises SystemError with its text. The body's own
// references are released by the unwinding, as on any early return.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "python/kit/python.h"

namespace veln::py {

namespace internal {

// Sets the Python exception for the C++ exception being handled.
void RaiseForCurrentException();

}  // namespace internal

// `body()` returns a PyObject* (null with an exception set on failure) or an int (-1 on failure).
template <class Body>
auto Guarded(Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    internal::RaiseForCurrentException();
    if constexpr (std::is_pointer_v<decltype(body())>) {
      return nullptr;
    } else {
      return -1;
    }
  }
}

}  // namespace veln::py
