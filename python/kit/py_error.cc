/*
 * Moves exceptions between the interpreter's error indicator and PyError values. Fetch empties the
 * indicator into a Ref; Raise puts a held exception back, or builds one from a pending type and
 * message. From Python 3.12 the indicator is handled as one object, before that as a type, value
 * and traceback.
 */
#include "python/kit/py_error.h"

namespace veln::py {
namespace {

std::string Utf8(PyObject* text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) {
    // The failed encoding set an exception of its own, which must not linger after a mere text
    // lookup.
    PyErr_Clear();
    return {};
  }
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

PyError PyError::Fetch() {
#if PY_VERSION_HEX >= 0x030C0000
  Ref exception = Ref::Steal(PyErr_GetRaisedException());
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  // Until normalized, the value may be null or a bare argument rather than an exception instance.
  if (type != nullptr) PyErr_NormalizeException(&type, &value, &traceback);
  // Only the value is kept, so the traceback has to be attached to it before its own reference is
  // dropped.
  if (value != nullptr && traceback != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  Ref exception = Ref::Steal(value);
#endif
  // With no exception set, a pending SystemError is returned, so a fetched PyError never holds a
  // null Ref.
  if (!exception) return {PyExc_SystemError, "error return without exception set"};
  return PyError(std::move(exception));
}

bool PyError::Is(PyObject* type) const {
  if (const auto* pending = std::get_if<Pending>(&state_)) {
    // The matching call accepts a class as well as an instance, so a pending error needs no
    // object.
    return PyErr_GivenExceptionMatches(pending->type, type) != 0;
  }
  return PyErr_GivenExceptionMatches(std::get<Ref>(state_).get(), type) != 0;
}

bool PyError::IsExactly(PyObject* type) const {
  if (const auto* pending = std::get_if<Pending>(&state_)) return pending->type == type;
  return reinterpret_cast<PyObject*>(Py_TYPE(std::get<Ref>(state_).get())) == type;
}

std::string PyError::message() const {
  if (const auto* pending = std::get_if<Pending>(&state_)) return pending->message;
  PyObject* exception = std::get<Ref>(state_).get();
  Ref text = Ref::Steal(PyObject_Str(exception));
  if (!text) {
    PyErr_Clear();
    return Py_TYPE(exception)->tp_name;
  }
  return Utf8(text.get());
}

PyObject* PyError::Raise() && {
  if (auto* pending = std::get_if<Pending>(&state_)) {
    // Decoded with replacement, so that a message with broken UTF-8 still raises its own type.
    Ref message = Ref::Steal(PyUnicode_DecodeUTF8(
        pending->message.data(), static_cast<Py_ssize_t>(pending->message.size()), "replace"));
    // If decoding failed, its exception is already current and is the one the caller sees.
    if (message) PyErr_SetObject(pending->type, message.get());
    return nullptr;
  }
  PyObject* exception = std::get<Ref>(state_).release();
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception);
#else
  // PyErr_Restore steals all three references: the type gets a new one, and
  // PyException_GetTraceback already returns a new one.
  PyErr_Restore(Py_NewRef(reinterpret_cast<PyObject*>(Py_TYPE(exception))), exception,
                PyException_GetTraceback(exception));
#endif
  return nullptr;
}

Ref PyError::Object() && {
  if (auto* exception = std::get_if<Ref>(&state_)) return std::move(*exception);
  // Raising and fetching back makes the interpreter build the instance.
  std::move(*this).Raise();
  PyError raised = Fetch();
  if (auto* exception = std::get_if<Ref>(&raised.state_)) return std::move(*exception);
  return Ref();
}

}  // namespace veln::py
