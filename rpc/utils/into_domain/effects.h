// The value-type effects of an executed transaction into domain records: the owner, the
// execution status with its failure kind, and the effects themselves (version V1). None of these
// conversions can fail.
#pragma once

#include "rpc/types/effects.h"
#include "rpc/types/execution_status.h"
#include "rpc/types/object.h"
#include "types/effects/execution_failure_status.h"
#include "types/effects/execution_status.h"
#include "types/effects/transaction_effects.h"
#include "types/object/object.h"

namespace veln::rpc::utils {

// The domain owner of a value-type owner: the same kind with the same data.
veln::types::Owner from(const types::object::Owner& owner);

// The domain failure kind of a node's execution error. Every one of the 50 value-type kinds has a
// domain kind of the same name, so this conversion cannot fail.
//
// The kinds keep their names, not their positions: value-type kinds 36, 37 and 38 become domain
// kinds 37, 38 and 36. The data the message could not carry is filled in as the domain needs it
// (an InvalidOwnership's owners are the object ID's bytes, an InvalidObjectType's types are Coin),
// scores become one-value tensors, and Other's text becomes a generic authority error.
veln::types::ExecutionFailureStatus from(types::execution_status::ExecutionError error);

// Success stays Success; a failure carries its converted kind.
veln::types::ExecutionStatus from(types::execution_status::ExecutionStatus status);

// The domain effects (version V1) of the node's effects: the status through the execution-failure
// conversion, everything else carried over in order.
veln::types::TransactionEffects from(types::effects::TransactionEffects effects);

}  // namespace veln::rpc::utils
