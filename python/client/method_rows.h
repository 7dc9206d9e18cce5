// The rows of VelnClient's method table, contributed by one file per method group. The class
// (client/client_class.cc) lays the groups out in the order of the class's method listing:
// the static helpers first, then the node and system-state queries.
#pragma once

#include <span>

#include "python/kit/python.h"

namespace veln::py {

using MethodRows = std::span<const PyMethodDef>;

// encrypt_weights, decrypt_weights, commitment, to_shannons, to_veln, model_manifest
// (client/static_methods.cc).
MethodRows StaticMethodRows();

}  // namespace veln::py
