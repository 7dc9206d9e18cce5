// StaticClass: a Python class backed by a static type object, readied once per process the first
// time it is asked for and reused by every module object afterwards.
//
// The classes of the module are final (no Py_TPFLAGS_BASETYPE, so Python code cannot subclass
// them), have no instance dictionary and no weak-reference support, and record no module in their
// name. A class without a constructor cannot be instantiated from Python (`Cls()` raises
// TypeError); its instances come from its static methods.
#pragma once

#include <new>
#include <utility>

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "python/kit/ref.h"

namespace veln::py {

struct ClassSpec {
  const char* name;            // the bare class name, which is also its qualified name
  const char* doc;             // may begin with a text signature (kDocstring in kit/method.h)
  PyMethodDef* methods;        // ends with kEndOfMethods
  newfunc construct = nullptr;  // __new__; null when the class is not constructible
  Py_ssize_t basic_size = sizeof(PyObject);
  destructor dealloc = nullptr;  // null: the object's own (nothing but the header to free)
};

class StaticClass {
 public:
  explicit StaticClass(const ClassSpec& spec);
  StaticClass(const StaticClass&) = delete;
  StaticClass& operator=(const StaticClass&) = delete;

  // The class object, borrowed; readied on the first call (lock held).
  Result<PyObject*, PyError> Get();

 private:
  PyTypeObject type_;
};

// A Python object that holds one C++ value, for classes whose instances carry native state. The
// value is built when the instance is created and destroyed with it.
template <class T>
struct Instance {
  PyObject_HEAD
  T value;

  static constexpr Py_ssize_t kBasicSize = sizeof(Instance);

  // A new instance of `cls` (a class whose spec uses kBasicSize and Dealloc) holding `value`.
  static PyResult New(PyObject* cls, T value) {
    auto* type = reinterpret_cast<PyTypeObject*>(cls);
    VELN_TRY(Ref object, Checked(type->tp_alloc(type, 0)));
    new (&reinterpret_cast<Instance*>(object.get())->value) T(std::move(value));
    return object;
  }
  static const T& Of(PyObject* self) { return reinterpret_cast<Instance*>(self)->value; }
  static void Dealloc(PyObject* self) {
    reinterpret_cast<Instance*>(self)->value.~T();
    Py_TYPE(self)->tp_free(self);
  }
};

}  // namespace veln::py
