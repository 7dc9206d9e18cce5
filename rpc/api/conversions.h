// The node client's conversions from node messages to domain records: an object (for the object
// getter and each listed object), a checkpoint's certified summary, the parts of an executed
// transaction the response conversions share, and the result of an execution. Each fails with the
// TryFromProtoError that names the first field found missing or invalid.
//
//   auto result = execute_transaction_response_try_from_proto(response.message);
//   if (!result.ok()) ... result.error().to_string() names the field ...
#pragma once

#include <optional>
#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/response.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/checkpoints/certified_checkpoint.h"
#include "types/effects/balance_change.h"
#include "types/effects/transaction_effects.h"
#include "types/object/object.h"
#include "types/object/object_set.h"

namespace veln::rpc::api::client {

// Every field but the message's digest is required (the domain object computes its own digest);
// the ID is put in front of the contents. A failure is the invalid field "object" with the
// field's own error as its cause.
Result<veln::types::Object, utils::TryFromProtoError> object_try_from_proto(
    const proto::veln::Object& message);

// The summary and the validators' signature; the first of these failures is returned: summary
// missing, summary invalid (as the node sent it, or as a domain summary), signature missing,
// signature invalid (its own error, naming its own field). Signature bytes that are no BLS12-381
// point are the invalid field "signature" with the signature library's text.
Result<veln::types::CertifiedCheckpointSummary, utils::TryFromProtoError>
certified_checkpoint_summary_try_from_proto(const proto::veln::Checkpoint& message);

}  // namespace veln::rpc::api::client

namespace veln::rpc::api {

// The parts of an executed transaction as the node reports it, each converted the one way every
// response conversion shares: the effects in two steps (node message to value type, value type to
// domain effects), the balance changes in order, the returned objects as a set.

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

namespace veln::rpc::api::rpc_client::transaction_execution {

// ExecuteTransactionResult: what an executed transaction did, in domain records, read from the
// node's ExecuteTransactionResponse. Sign-and-execute and the raw execution both read it.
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
