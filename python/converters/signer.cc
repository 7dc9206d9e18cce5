/*
 * Accepts a Keypair instance, subclasses included, and lends out a pointer to the native key
 * inside it, so the Python object must outlive the Signer.
 */
#include "python/converters/signer.h"

#include <string>

#include "python/keypair_class.h"
#include "python/kit/ref.h"
#include "python/kit/static_class.h"

namespace veln::py {
namespace {

// Both outcomes are errors: the value is the TypeError to report, the failure is what Python
// raised while the type's name was read.
Result<PyError, PyError> NotAKeypair(PyObject* object) {
  VELN_TRY(const Ref name, Checked(PyType_GetQualName(Py_TYPE(object))));
  const char* text = PyUnicode_AsUTF8(name.get());
  if (text == nullptr) return Err(PyError::Fetch());
  return PyError::TypeError(std::string("'") + text + "' object cannot be converted to 'Keypair'");
}

}  // namespace

Result<Signer, PyError> Extractor<Signer>::Convert(PyObject* object) {
  VELN_TRY(PyObject * cls, KeypairClass());
  if (!PyObject_TypeCheck(object, reinterpret_cast<PyTypeObject*>(cls))) {
    VELN_TRY(PyError error, NotAKeypair(object));
    return Err(std::move(error));
  }
  return Signer{&Instance<sdk::keypair::Keypair>::Of(object)};
}

}  // namespace veln::py
