// The Python class Keypair: an Ed25519 signing key with synchronous methods. It cannot be
// instantiated directly; its instances come from its static constructors.
#pragma once

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

// The class object, borrowed; created the first time (lock held).
Result<PyObject*, PyError> KeypairClass();

}  // namespace veln::py
