// TransactionQueryResult: an executed transaction as a transaction look-up reports it, in domain
// records, read from the node's ExecutedTransaction.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/digests/digest.h"
#include "types/effects/balance_change.h"
#include "types/effects/transaction_effects.h"

namespace veln::sdk {

struct TransactionQueryResult {
  types::TransactionDigest digest;
  types::TransactionEffects effects;
  std::vector<types::BalanceChange> balance_changes;  // in the node's order
  std::optional<std::uint64_t> checkpoint;             // its sequence number
  std::optional<std::uint64_t> timestamp_ms;           // seconds * 1000 + nanos / 1e6, wrapping
};

// Checks in this order, the first failure wins: `digest` missing, `digest` not Base58 of 32 bytes
// (the invalid field "digest" with the parse error's text), `effects` missing, effects invalid, a
// balance change invalid (its own error). The signatures, the transaction body and the objects are
// not read.
Result<TransactionQueryResult, rpc::utils::TryFromProtoError>
transaction_query_result_try_from_proto(const rpc::proto::veln::ExecutedTransaction& transaction);

}  // namespace veln::sdk
