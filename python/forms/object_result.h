// The result conversion of a ledger object: its Python form with the object's reference added at
// the top level, after the object's own keys: "id" ("0x" and 64 lowercase hex digits), "version"
// (an int) and "digest" (the object digest in Base58), then the namespace step.
//
// Callable from any thread, like to_py_obj (forms/result.h). Every object holds its 32 ID bytes
// (types/object/object.h), so the reference never reads past the contents.
#pragma once

#include "python/kit/py_error.h"
#include "types/object/object.h"

namespace veln::py {

PyResult obj_to_py_with_ref(const types::Object& object);

}  // namespace veln::py
