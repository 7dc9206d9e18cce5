// ExecuteTransactionResult: what an executed transaction did, in domain records, read from the
// node's ExecuteTransactionResponse. Sign-and-execute and the raw execution both read it.
//
//   auto result = execute_transaction_response_try_from_proto(response.message);
//   if (!result.ok()) ... result.error().to_string() names the field ...
#pragma once

#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/response.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/effects/balance_change.h"
#include "types/effects/transaction_effects.h"
#include "types/object/object_set.h"

namespace veln::rpc::api::rpc_client::transaction_execution {

struct ExecuteTransactionResult {
  veln::types::TransactionEffects effects;
  std::vector<veln::types::BalanceChange> balance_changes;  // in the node's order
  veln::types::ObjectSet objects;  // empty when the node returned none
};

// Checks in this order, the first failure wins: `transaction` missing, its `effects` missing, the
// effects invalid, a balance change invalid (its own error), `objects` invalid. The transaction's
// digest, signatures, checkpoint and timestamp are not read.
Result<ExecuteTransactionResult, utils::TryFromProtoError>
execute_transaction_response_try_from_proto(const proto::veln::ExecuteTransactionResponse& response);

}  // namespace veln::rpc::api::rpc_client::transaction_execution
