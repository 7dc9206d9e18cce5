// The TransactionKind message from a domain transaction kind: one member of its oneof per kind,
// each field taken from the domain field of the same name. Object IDs that a kind holds by itself
// (model_id, target_id) are written with "0x", those inside object references without it.
//
// A data submission whose distance score is not a one-value tensor (only possible for decoded
// caller bytes) has no single value to send; the conversion then fails with the tensor's error
// ("VelnTensor is not a scalar").
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/transaction.h"
#include "types/tensor/tensor.h"
#include "types/transaction/transaction_kind.h"

namespace veln::rpc::utils {

Result<proto::veln::TransactionKind, ::veln::types::TensorError> ToTransactionKindMessage(
    const ::veln::types::TransactionKind& kind);

}  // namespace veln::rpc::utils
