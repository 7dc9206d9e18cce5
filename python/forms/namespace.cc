#include "python/forms/namespace.h"

#include "python/kit/ref.h"

namespace veln::py {
namespace {

bool AllKeysAreText(PyObject* dict) {
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* item = nullptr;
  while (PyDict_Next(dict, &position, &key, &item)) {
    if (!PyUnicode_Check(key)) return false;
  }
  return true;
}

// A new plain dict holding every key of `dict` with its item converted.
PyResult ConvertItems(PyObject* dict) {
  VELN_TRY(Ref converted, Checked(PyDict_New()));
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* item = nullptr;
  while (PyDict_Next(dict, &position, &key, &item)) {
    VELN_TRY(Ref value, dict_to_ns(item));
    if (PyDict_SetItem(converted.get(), key, value.get()) < 0) return Err(PyError::Fetch());
  }
  return converted;
}

// The types module: from sys.modules when it is there, which is what importing it returns, without
// the import machinery (costly on a thread outside Python, for each of thousands of namespaces).
PyResult TypesModule() {
  VELN_TRY(const Ref name, Checked(PyUnicode_FromString("types")));
  Ref imported = Ref::Steal(PyImport_GetModule(name.get()));
  if (imported) return imported;
  if (PyErr_Occurred() != nullptr) return Err(PyError::Fetch());
  return Checked(PyImport_ImportModule("types"));
}

// The namespace class is looked up each time, so that it is the one types holds now.
PyResult Namespace(PyObject* keywords) {
  VELN_TRY(Ref types, TypesModule());
  VELN_TRY(Ref cls, Checked(PyObject_GetAttrString(types.get(), "SimpleNamespace")));
  VELN_TRY(Ref no_arguments, Checked(PyTuple_New(0)));
  return Checked(PyObject_Call(cls.get(), no_arguments.get(), keywords));
}

PyResult ConvertList(PyObject* list) {
  const Py_ssize_t size = PyList_GET_SIZE(list);
  VELN_TRY(Ref converted, Checked(PyList_New(size)));
  for (Py_ssize_t i = 0; i < size; ++i) {
    VELN_TRY(Ref value, dict_to_ns(PyList_GET_ITEM(list, i)));
    PyList_SET_ITEM(converted.get(), i, value.release());
  }
  return converted;
}

PyResult Convert(PyObject* value) {
  if (PyDict_Check(value)) {
    VELN_TRY(Ref items, ConvertItems(value));
    if (!AllKeysAreText(value)) return items;
    return Namespace(items.get());
  }
  if (PyList_Check(value)) return ConvertList(value);
  return Ref::Borrow(value);
}

}  // namespace

PyResult dict_to_ns(PyObject* value) {
  // Deep trees raise RecursionError instead of exhausting the C stack.
  if (Py_EnterRecursiveCall(" while converting a result to namespaces") != 0) {
    return Err(PyError::Fetch());
  }
  PyResult result = Convert(value);
  Py_LeaveRecursiveCall();
  return result;
}

}  // namespace veln::py
