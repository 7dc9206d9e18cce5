// The domain effects (version V1) of the node's effects: the status through the execution-failure
// conversion, everything else carried over in order. It cannot fail.
#pragma once

#include "rpc/types/effects.h"
#include "types/effects/transaction_effects.h"

namespace veln::rpc::utils {

veln::types::TransactionEffects from(types::effects::TransactionEffects effects);

}  // namespace veln::rpc::utils
