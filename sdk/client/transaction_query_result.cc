/*
 * Turns an executed transaction message into domain records, stopping at the first field that is
 * missing or does not convert. Digest and effects are required, while checkpoint and timestamp are
 * optional and stay empty when the node left them out.
 */
#include "sdk/client/transaction_query_result.h"

#include <utility>

#include "rpc/api/conversions.h"

namespace veln::sdk {

using rpc::utils::TryFromProtoError;

namespace {

// Milliseconds of a timestamp, in unsigned 64-bit arithmetic (wrapping, never failing).
std::uint64_t Milliseconds(const rpc::proto::Timestamp& timestamp) {
  // The casts come before the arithmetic so that overflow wraps instead of being undefined as it
  // would be for signed values. Division drops the part below a millisecond: 5 seconds and
  // 250999999 nanos give 5250.
  return static_cast<std::uint64_t>(timestamp.seconds) * 1000u +
         static_cast<std::uint64_t>(timestamp.nanos) / 1'000'000u;
}

}  // namespace

Result<TransactionQueryResult, TryFromProtoError> transaction_query_result_try_from_proto(
    const rpc::proto::veln::ExecutedTransaction& transaction) {
  if (!transaction.digest) return Err(TryFromProtoError::missing("digest"));
  auto digest = types::TransactionDigest::from_str(*transaction.digest);
  if (!digest.ok()) return Err(TryFromProtoError::invalid("digest", digest.error()));
  if (!transaction.effects) return Err(TryFromProtoError::missing("effects"));
  VELN_TRY(types::TransactionEffects effects, rpc::api::effects_try_from_proto(*transaction.effects));
  VELN_TRY(std::vector<types::BalanceChange> balance_changes,
           rpc::api::balance_changes_try_from_proto(transaction.balance_changes));
  std::optional<std::uint64_t> timestamp_ms;
  // An absent timestamp stays distinct from a time of 0.
  if (transaction.timestamp) timestamp_ms = Milliseconds(*transaction.timestamp);
  return TransactionQueryResult{.digest = digest.value(),
                                .effects = std::move(effects),
                                .balance_changes = std::move(balance_changes),
                                .checkpoint = transaction.checkpoint,
                                .timestamp_ms = timestamp_ms};
}

}  // namespace veln::sdk
