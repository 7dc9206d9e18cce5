// The domain owner of a value-type owner: the same kind with the same data.
#pragma once

#include "rpc/types/object.h"
#include "types/object/object.h"

namespace veln::rpc::utils {

veln::types::Owner from(const types::object::Owner& owner);

}  // namespace veln::rpc::utils
