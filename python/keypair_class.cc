#include "python/keypair_class.h"

#include "python/kit/method.h"
#include "python/kit/static_class.h"

namespace veln::py {
namespace {

// In the order of the class's method listing; a method is one row here plus its body.
PyMethodDef kMethods[] = {
    kEndOfMethods,
};

}  // namespace

Result<PyObject*, PyError> KeypairClass() {
  static StaticClass cls({.name = "Keypair",
                          .doc = "Ed25519 keypair for signing VELN transactions.",
                          .methods = kMethods});
  return cls.Get();
}

}  // namespace veln::py
