// The module's "add" operation: appends a name to the module's __all__ (creating the list the
// first time) and sets the attribute of that name.
#pragma once

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

Status<PyError> AddToModule(PyObject* module, const char* name, PyObject* value);

}  // namespace veln::py
