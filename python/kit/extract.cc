/*
 * Turns Python objects into C++ values, each conversion returning the value or a PyError. The str
 * and bytes conversions check the type themselves, while the numeric ones leave that to the C API.
 * The integer helpers yield 64 bits, which the Extractor template narrows to the requested type. A
 * failed conversion then passes through NameArgument, which adds the argument's name to an exact
 * TypeError.
 */
#include "python/kit/extract.h"

#include <cstdio>
#include <cstdlib>

namespace veln::py {
namespace {

PyError WrongType(std::string_view expected, PyObject* object) {
  return PyError::TypeError("must be " + std::string(expected) + ", not " +
                            Py_TYPE(object)->tp_name);
}

}  // namespace

Result<std::string_view, PyError> Extractor<std::string_view>::Convert(PyObject* object) {
  if (!PyUnicode_Check(object)) return Err(WrongType("str", object));
  Py_ssize_t size = 0;
  // The UTF-8 buffer is cached in the str object itself, so the view needs no copy but must not
  // outlive the object.
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return Err(PyError::Fetch());
  return std::string_view(data, static_cast<std::size_t>(size));
}

Result<BytesView, PyError> Extractor<BytesView>::Convert(PyObject* object) {
  if (!PyBytes_Check(object)) return Err(WrongType("bytes", object));
  return BytesView(reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(object)),
                   static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
}

Result<double, PyError> Extractor<double>::Convert(PyObject* object) {
  const double value = PyFloat_AsDouble(object);
  // -1.0 is also a legitimate value, so only a set exception marks it as a failure.
  if (value == -1.0 && PyErr_Occurred()) return Err(PyError::Fetch());
  return value;
}

namespace internal {

Result<std::int64_t, PyError> ConvertSigned(PyObject* object) {
  VELN_TRY(Ref index, Checked(PyNumber_Index(object)));
  const long long value = PyLong_AsLongLong(index.get());
  if (value == -1 && PyErr_Occurred()) return Err(PyError::Fetch());
  return static_cast<std::int64_t>(value);
}

Result<std::uint64_t, PyError> ConvertUnsigned(PyObject* object) {
  // PyLong_AsUnsignedLongLong accepts only an int, so __index__ is applied first. A negative int
  // then fails with OverflowError.
  VELN_TRY(Ref index, Checked(PyNumber_Index(object)));
  const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    return Err(PyError::Fetch());
  }
  return static_cast<std::uint64_t>(value);
}

// For a 32-bit signed type the caller passes 31 digits + 1, giving "32-bit signed".
PyError IntegerOutOfRange(int bits, bool is_signed) {
  return PyError::OverflowError("int out of range for a " + std::to_string(bits) + "-bit " +
                                (is_signed ? "signed" : "unsigned") + " integer");
}

// The conversion's TypeError becomes the cause of the named one, as `raise ... from` would make it.
PyError NameArgument(std::string_view name, PyError error) {
  if (!error.IsExactly(PyExc_TypeError)) return error;
  // The message is copied out before the next line moves the error away.
  const std::string message = "argument '" + std::string(name) + "': " + error.message();
  Ref cause = std::move(error).Object();
  if (!cause) return PyError::Fetch();
  Ref text = Ref::Steal(
      PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  if (!text) return PyError::Fetch();
  Ref named = Ref::Steal(PyObject_CallOneArg(PyExc_TypeError, text.get()));
  if (!named) return PyError::Fetch();
  // PyException_SetCause steals the reference, hence release().
  PyException_SetCause(named.get(), cause.release());
  return PyError::OfObject(std::move(named));
}

void OmittedArgument(std::string_view name) {
  // A string_view need not end in NUL, so the precision bounds what is printed.
  std::fprintf(stderr, "veln_sdk: internal error: argument '%.*s' read without its default\n",
               static_cast<int>(name.size()), name.data());
  std::abort();
}

}  // namespace internal
}  // namespace veln::py
