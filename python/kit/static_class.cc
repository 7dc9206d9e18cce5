#include "python/kit/static_class.h"

namespace veln::py {

// The object header as CPython's own static types set it; every other slot starts out zero.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
StaticClass::StaticClass(const ClassSpec& spec) : type_{PyVarObject_HEAD_INIT(nullptr, 0)} {
#pragma GCC diagnostic pop
  type_.tp_name = spec.name;
  type_.tp_doc = spec.doc;
  type_.tp_basicsize = spec.basic_size;
  type_.tp_flags = Py_TPFLAGS_DEFAULT;
  if (spec.construct == nullptr) type_.tp_flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  type_.tp_methods = spec.methods;
  type_.tp_new = spec.construct;
  type_.tp_dealloc = spec.dealloc;
}

Result<PyObject*, PyError> StaticClass::Get() {
  // Readying is idempotent: a ready type returns at once.
  if (PyType_Ready(&type_) < 0) return Err(PyError::Fetch());
  return reinterpret_cast<PyObject*>(&type_);
}

}  // namespace veln::py
