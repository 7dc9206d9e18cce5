// The Python class VelnClient: the client of the network, whose instance methods return awaitables
// and whose static methods are synchronous helpers.
#pragma once

#include "common/result.h"
#include "python/kit/py_error.h"
#include "python/kit/python.h"

namespace veln::py {

// The class object, borrowed; created the first time (lock held).
Result<PyObject*, PyError> VelnClientClass();

}  // namespace veln::py
