/*
 * Creates an empty namespace and then sets its attributes one by one. Each step returns its Python
 * error to the caller, so a namespace is handed out only when every present field has been set.
 */
#include "python/model_manifest.h"

#include "python/kit/new_value.h"
#include "python/kit/ref.h"

namespace veln::py {
namespace {

PyResult EmptyNamespace() {
  VELN_TRY(Ref types, Checked(PyImport_ImportModule("types")));
  VELN_TRY(Ref cls, Checked(PyObject_GetAttrString(types.get(), "SimpleNamespace")));
  return Checked(PyObject_CallNoArgs(cls.get()));
}

// Takes the value as a result, so a failed creation is returned here before the target is touched.
// Setting an attribute adds a reference of its own, so `object` still drops the one it holds.
Status<PyError> SetAttribute(PyObject* target, const char* name, PyResult value) {
  VELN_TRY(Ref object, std::move(value));
  if (PyObject_SetAttrString(target, name, object.get()) < 0) return Err(PyError::Fetch());
  return {};
}

}  // namespace

PyResult ModelManifestNamespace(const ModelManifestFields& fields) {
  VELN_TRY(Ref manifest, EmptyNamespace());
  // Borrowed from `manifest`, which must stay the owner until the return.
  PyObject* target = manifest.get();
  VELN_CHECK(SetAttribute(target, "url", NewStr(fields.url)));
  if (fields.encrypted_weights) {
    VELN_CHECK(SetAttribute(target, "encrypted_weights", NewBytes(*fields.encrypted_weights)));
  }
  if (fields.checksum) VELN_CHECK(SetAttribute(target, "checksum", NewStr(*fields.checksum)));
  if (fields.size) {
    VELN_CHECK(SetAttribute(target, "size", Checked(PyLong_FromSize_t(*fields.size))));
  }
  if (fields.decryption_key) {
    VELN_CHECK(SetAttribute(target, "decryption_key", NewStr(*fields.decryption_key)));
  }
  return manifest;
}

}  // namespace veln::py
