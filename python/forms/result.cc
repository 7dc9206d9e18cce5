/*
 * Rewraps a failed write as RuntimeError, keeping the message but not the original exception type.
 */
#include "python/forms/result.h"

namespace veln::py::internal {

PyError WriteFailure(const PyError& error) { return PyError::RuntimeError(error.message()); }

}  // namespace veln::py::internal
