// The signer of a transaction method: a Keypair instance, read in place for the length of the
// call. The method copies the key (sdk::keypair::Keypair::copy) only once every other argument is
// converted, and the copy, whose secret wipes itself, is what the operation owns. Keypair objects
// never change after creation, so reading one needs no borrow of its own.
#pragma once

#include "common/result.h"
#include "python/kit/extract.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"
#include "sdk/keypair/keypair.h"

namespace veln::py {

struct Signer {
  const sdk::keypair::Keypair* key;  // lives in the Keypair object the caller passed
};

// Anything but a Keypair is a TypeError "'{qualified type name}' object cannot be converted to
// 'Keypair'", which Extract prefixes with "argument 'signer': " (lock held).
template <>
struct Extractor<Signer> {
  static Result<Signer, PyError> Convert(PyObject* object);
};

}  // namespace veln::py
