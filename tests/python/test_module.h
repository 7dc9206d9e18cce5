// The definition every test-only extension module shares: a module of one execution slot, which
// fills the module and raises the error that stops it, so that the import fails with that error.
//
//   Status<PyError> Fill(PyObject* module) { return AddClass(module, "Kit", KitClass()); }
//   constexpr char kName[] = "veln_sdk_testkit";
//   PyMODINIT_FUNC PyInit_veln_sdk_testkit() { return InitTestModule<kName, &Fill>(); }
#pragma once

#include <utility>

#include "common/result.h"
#include "python/kit/module_add.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

using ModuleFill = Status<PyError> (*)(PyObject* module);

// Adds a class, or the error of making it, to the module under `name`.
inline Status<PyError> AddClass(PyObject* module, const char* name,
                                Result<PyObject*, PyError> cls) {
  VELN_TRY(PyObject * object, std::move(cls));
  return AddToModule(module, name, object);
}

template <ModuleFill kFill>
int ExecuteTestModule(PyObject* module) {
  Status<PyError> status = kFill(module);
  if (!status.ok()) {
    std::move(status).error().Raise();
    return -1;
  }
  return 0;
}

template <const char* kName, ModuleFill kFill>
PyObject* InitTestModule() {
  static PyModuleDef_Slot slots[] = {
      {Py_mod_exec, reinterpret_cast<void*>(&ExecuteTestModule<kFill>)}, {0, nullptr}};
  static PyModuleDef definition = {
      PyModuleDef_HEAD_INIT, kName, nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr};
  return PyModuleDef_Init(&definition);
}

}  // namespace veln::py
