/*
 * Rethrows the exception being handled to sort it by type, so it must run inside a catch handler;
 * the memory cases precede std::exception, their base.
 */
#include "python/kit/entry_guard.h"

#include <string>

namespace veln::py::internal {

void RaiseForCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::length_error&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    PyErr_Format(PyExc_SystemError, "veln_sdk: internal error: %s", error.what());
  } catch (...) {
    PyErr_SetString(PyExc_SystemError, "veln_sdk: internal error: unknown exception");
  }
}

}  // namespace veln::py::internal
