// SimulationResult: what a simulated transaction would do, in domain records, read from the node's
// SimulateTransactionResponse.
#pragma once

#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/response.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/effects/balance_change.h"
#include "types/effects/transaction_effects.h"
#include "types/object/object_set.h"

namespace veln::sdk {

struct SimulationResult {
  types::TransactionEffects effects;
  std::vector<types::BalanceChange> balance_changes;  // in the node's order
  types::ObjectSet objects;                            // empty when the node returned none
};

// Checks in this order, the first failure wins: `transaction` missing, its `effects` missing,
// effects invalid, a balance change invalid (its own error), `objects` invalid. The transaction's
// digest is not read.
Result<SimulationResult, rpc::utils::TryFromProtoError> simulation_result_try_from_proto(
    const rpc::proto::veln::SimulateTransactionResponse& response);

}  // namespace veln::sdk
