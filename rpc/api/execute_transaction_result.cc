/*
 * Turns the node's execution reply into domain records: it checks that the required messages are
 * present, then hands each part to the converters shared with other responses.
 */
#include "rpc/api/conversions.h"

#include <utility>

namespace veln::rpc::api::rpc_client::transaction_execution {

Result<ExecuteTransactionResult, utils::TryFromProtoError>
execute_transaction_response_try_from_proto(const proto::veln::ExecuteTransactionResponse& response) {
  if (!response.transaction) return Err(utils::TryFromProtoError::missing("transaction"));
  // Refers into `response`, so nothing is copied just to make the checks.
  const proto::veln::ExecutedTransaction& transaction = *response.transaction;
  if (!transaction.effects) return Err(utils::TryFromProtoError::missing("effects"));
  VELN_TRY(veln::types::TransactionEffects effects, effects_try_from_proto(*transaction.effects));
  VELN_TRY(std::vector<veln::types::BalanceChange> balance_changes,
           balance_changes_try_from_proto(transaction.balance_changes));
  // Passed on without a presence check, unlike the effects: the converter reads an absent set as
  // the empty one.
  VELN_TRY(veln::types::ObjectSet objects, objects_try_from_proto(transaction.objects));
  return ExecuteTransactionResult{std::move(effects), std::move(balance_changes),
                                  std::move(objects)};
}

}  // namespace veln::rpc::api::rpc_client::transaction_execution
