/*
 * Supplies the conversions that StartAwaitable picks by overload for an operation's value, along
 * with the error BuildOnWorker returns when it cannot enter the interpreter.
 */
#include "python/client/awaitable.h"

#include "python/kit/new_value.h"

namespace veln::py::awaitable_detail {

PyResult ToPython(std::string value) { return NewStr(value); }
PyResult ToPython(std::uint64_t value) { return Checked(PyLong_FromUnsignedLongLong(value)); }
PyResult ToPython(double value) { return Checked(PyFloat_FromDouble(value)); }
// True, False and None are shared objects, so a reference to the existing one is returned.
PyResult ToPython(bool value) { return Ref::Borrow(value ? Py_True : Py_False); }
PyResult ToPython(NoValue /*unused*/) { return Ref::Borrow(Py_None); }
PyResult ToPython(WorkerRef value) { return std::move(value).take(); }

PyError Finalising() { return PyError::RuntimeError("the interpreter is finalising"); }

}  // namespace veln::py::awaitable_detail
