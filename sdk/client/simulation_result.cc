/*
 * Turns a simulation reply into domain records in one pass. Two presence checks come first because
 * the later lines dereference those fields, then the nested converters run in turn, and the first
 * error ends the function. The result is assembled only after every conversion has succeeded, so a
 * caller never sees a partial one.
 */
#include "sdk/client/simulation_result.h"

#include <utility>

#include "rpc/api/conversions.h"

namespace veln::sdk {

using rpc::utils::TryFromProtoError;

Result<SimulationResult, TryFromProtoError> simulation_result_try_from_proto(
    const rpc::proto::veln::SimulateTransactionResponse& response) {
  if (!response.transaction) return Err(TryFromProtoError::missing("transaction"));
  const rpc::proto::veln::ExecutedTransaction& transaction = *response.transaction;
  if (!transaction.effects) return Err(TryFromProtoError::missing("effects"));
  VELN_TRY(types::TransactionEffects effects, rpc::api::effects_try_from_proto(*transaction.effects));
  VELN_TRY(std::vector<types::BalanceChange> balance_changes,
           rpc::api::balance_changes_try_from_proto(transaction.balance_changes));
  VELN_TRY(types::ObjectSet objects, rpc::api::objects_try_from_proto(transaction.objects));
  return SimulationResult{std::move(effects), std::move(balance_changes), std::move(objects)};
}

}  // namespace veln::sdk
