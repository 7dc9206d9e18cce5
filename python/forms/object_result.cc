/*
 * Adds an object's reference to its plain tree and converts the whole to namespaces last. The
 * three keys must go in before dict_to_ns, while the top level is still a dict that takes items.
 */
#include "python/forms/object_result.h"

#include "python/forms/namespace.h"
#include "python/forms/result.h"
#include "python/kit/interpreter_lock.h"
#include "python/kit/new_value.h"

namespace veln::py {
namespace {

// Takes the result of creating the value, so a failed creation and a failed insertion both leave
// through the same return.
Status<PyError> Store(PyObject* dict, const char* key, PyResult value) {
  if (!value.ok()) return Err(std::move(value).error());
  if (PyDict_SetItemString(dict, key, value.value().get()) < 0) return Err(PyError::Fetch());
  return {};
}

Status<PyError> AddReference(PyObject* dict, const types::ObjectRef& reference) {
  const auto& [id, version, digest] = reference;
  VELN_CHECK(Store(dict, "id", NewStr(id.to_string())));
  VELN_CHECK(Store(dict, "version", Checked(PyLong_FromUnsignedLongLong(version.value))));
  VELN_CHECK(Store(dict, "digest", NewStr(digest.to_base58())));
  return {};
}

}  // namespace

PyResult obj_to_py_with_ref(const types::Object& object) {
  // Declared before the tree, so the lock is released only after the tree's reference is dropped.
  InterpreterLock lock;
  VELN_TRY(Ref tree, to_py_tree(object));
  if (PyDict_Check(tree.get())) {
    VELN_CHECK(AddReference(tree.get(), object->compute_object_reference()));
  }
  return dict_to_ns(tree.get());
}

}  // namespace veln::py
