// The extension module veln_sdk: multi-phase initialisation with one execution step, no
// module-level functions and no per-module state. Importing it creates the two classes and nothing
// else: no thread, no runtime, no connection, no environment read.
#include "common/result.h"
#include "python/bridge/python_log_sink.h"
#include "python/client/client_class.h"
#include "python/keypair_class.h"
#include "python/kit/entry_guard.h"
#include "python/kit/module_add.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {
namespace {

// The module body: the classes, VelnClient first. The first failure stops it.
Status<PyError> veln_sdk(PyObject* module) {
  InstallPythonLogSink();
  VELN_TRY(PyObject * client, VelnClientClass());
  VELN_CHECK(AddToModule(module, "VelnClient", client));
  VELN_TRY(PyObject * keypair, KeypairClass());
  VELN_CHECK(AddToModule(module, "Keypair", keypair));
  return {};
}

int Execute(PyObject* module) {
  return Guarded([module] {
    if (!PyModule_Check(module)) {
      PyErr_SetString(PyExc_TypeError, "veln_sdk can only be executed in a module object");
      return -1;
    }
    Status<PyError> status = veln_sdk(module);
    if (!status.ok()) {
      std::move(status).error().Raise();
      return -1;
    }
    return 0;
  });
}

PyModuleDef_Slot kSlots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&Execute)},
    {0, nullptr},
};

PyModuleDef kDefinition = {
    PyModuleDef_HEAD_INIT,
    /*m_name=*/"veln_sdk",
    /*m_doc=*/"Python SDK for the VELN network.",
    /*m_size=*/0,
    /*m_methods=*/nullptr,
    /*m_slots=*/kSlots,
    /*m_traverse=*/nullptr,
    /*m_clear=*/nullptr,
    /*m_free=*/nullptr,
};

}  // namespace
}  // namespace veln::py

PyMODINIT_FUNC PyInit_veln_sdk() { return PyModuleDef_Init(&veln::py::kDefinition); }
