/*
 * Records a name in a module's __all__ list, then binds the value under that name; the caller
 * keeps its own reference to the value.
 */
#include "python/kit/module_add.h"

#include "python/kit/ref.h"

namespace veln::py {
namespace {

Result<Ref, PyError> AllList(PyObject* module) {
  PyObject* dict = PyModule_GetDict(module);  // borrowed; never null for a module
  PyObject* existing = PyDict_GetItemString(dict, "__all__");
  // The lookup returns a borrowed reference, so one is added for the Ref to own.
  if (existing != nullptr) return Ref::Borrow(existing);
  VELN_TRY(Ref list, Checked(PyList_New(0)));
  // The dict takes its own reference, so later calls find this same list.
  if (PyDict_SetItemString(dict, "__all__", list.get()) < 0) return Err(PyError::Fetch());
  return list;
}

}  // namespace

Status<PyError> AddToModule(PyObject* module, const char* name, PyObject* value) {
  VELN_TRY(Ref all, AllList(module));
  VELN_TRY(Ref text, Checked(PyUnicode_FromString(name)));
  if (PyList_Append(all.get(), text.get()) < 0) return Err(PyError::Fetch());
  if (PyModule_AddObjectRef(module, name, value) < 0) return Err(PyError::Fetch());
  return {};
}

}  // namespace veln::py
