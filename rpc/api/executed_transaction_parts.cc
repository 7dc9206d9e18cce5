/*
 * Converts the effects, balance changes and returned objects of a transaction, by three functions
 * that share no state. Effects and objects report a failure under their field name with the cause
 * inside, while a balance change hands its error on unwrapped.
 */
#include "rpc/api/conversions.h"

#include <utility>

#include "rpc/types/effects.h"
#include "rpc/utils/into_domain/effects.h"
#include "rpc/utils/into_domain/executed_transaction.h"

namespace veln::rpc::api {

using utils::TryFromProtoError;

Result<veln::types::TransactionEffects, TryFromProtoError> effects_try_from_proto(
    const proto::veln::TransactionEffects& message) {
  auto value = types::effects::TransactionEffects::try_from(message);
  if (!value.ok()) return Err(TryFromProtoError::invalid("effects", value.error()));
  return utils::from(std::move(value).value());
}

Result<std::vector<veln::types::BalanceChange>, TryFromProtoError> balance_changes_try_from_proto(
    const std::vector<proto::veln::BalanceChange>& messages) {
  std::vector<veln::types::BalanceChange> changes;
  changes.reserve(messages.size());
  for (const proto::veln::BalanceChange& message : messages) {
    // A failure returns from the whole function, so the changes converted so far are discarded and
    // the caller gets no partial list.
    VELN_TRY(veln::types::BalanceChange change, utils::try_from(message));
    changes.push_back(change);
  }
  return changes;
}

Result<veln::types::ObjectSet, TryFromProtoError> objects_try_from_proto(
    const std::optional<proto::veln::ObjectSet>& message) {
  // Substituting an empty message sends an absent set down the same conversion path as a present
  // one.
  auto objects = utils::try_from(message.value_or(proto::veln::ObjectSet{}));
  if (!objects.ok()) return Err(TryFromProtoError::invalid("objects", objects.error()));
  return std::move(objects).value();
}

}  // namespace veln::rpc::api
