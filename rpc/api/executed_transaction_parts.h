// The parts of an executed transaction as the node reports it, each converted to its domain record
// the one way every response conversion shares: the effects in two steps (node message to value
// type, value type to domain effects), the balance changes in order, the returned objects as a set.
#pragma once

#include <optional>
#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/effects/balance_change.h"
#include "types/effects/transaction_effects.h"
#include "types/object/object_set.h"

namespace veln::rpc::api {

// A failure of either step is the invalid field "effects" with that failure as its cause.
Result<veln::types::TransactionEffects, utils::TryFromProtoError> effects_try_from_proto(
    const proto::veln::TransactionEffects& message);

// The first change that does not convert fails them all, with its own error unchanged.
Result<std::vector<veln::types::BalanceChange>, utils::TryFromProtoError>
balance_changes_try_from_proto(const std::vector<proto::veln::BalanceChange>& messages);

// An absent set is the empty set; a set that does not convert is the invalid field "objects".
Result<veln::types::ObjectSet, utils::TryFromProtoError> objects_try_from_proto(
    const std::optional<proto::veln::ObjectSet>& message);

}  // namespace veln::rpc::api
