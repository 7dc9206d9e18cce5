/*
 * Converts a checked checkpoint summary, and the end-of-epoch data nested in it, into domain
 * records. The summary overload calls the end-of-epoch one, which in turn calls the committee
 * conversion, and an error from there travels back up before the summary's other fields are
 * filled. Those fields are copied or moved across, with digests and commitments rewrapped in
 * domain types.
 */
#include "rpc/utils/into_domain/checkpoint.h"

#include <utility>
#include <vector>

#include "rpc/utils/into_domain/ids.h"

namespace veln::rpc::utils {
namespace {

namespace value = types::checkpoint;
namespace domain = veln::types;

// Every kind but kCheckpointArtifactsDigest becomes an ECMHLiveObjectSetDigest, so a kind added to
// the enum needs its own branch here.
domain::CheckpointCommitment ToCheckpointCommitment(const value::CheckpointCommitment& commitment) {
  const auto digest = from<domain::Digest>(commitment.digest);
  if (commitment.kind == value::CheckpointCommitmentKind::kCheckpointArtifactsDigest) {
    return domain::CheckpointArtifactsDigest{digest};
  }
  return domain::ECMHLiveObjectSetDigest{digest};
}

std::vector<domain::CheckpointCommitment> ToCheckpointCommitments(
    const std::vector<value::CheckpointCommitment>& commitments) {
  std::vector<domain::CheckpointCommitment> out;
  out.reserve(commitments.size());
  for (const auto& commitment : commitments) out.push_back(ToCheckpointCommitment(commitment));
  return out;
}

// The values are matched by position, so their order must follow the domain struct's fields. The
// total is carried over as given, not summed from the other three.
domain::TransactionFee ToTransactionFee(const types::fee::TransactionFee& fee) {
  return {fee.base_fee, fee.operation_fee, fee.value_fee, fee.total_fee};
}

}  // namespace

Result<domain::EndOfEpochData, SdkTypeConversionError> try_from(
    value::EndOfEpochData data) {
  auto committee = try_from(std::move(data.next_epoch_validator_committee));
  // Only the text survives here: callers can no longer tell a member's error from refused voting
  // rights by type.
  if (!committee.ok()) return Err(SdkTypeConversionError(committee.error().message()));
  return domain::EndOfEpochData{std::move(*committee), data.next_epoch_protocol_version,
                                ToCheckpointCommitments(data.epoch_commitments)};
}

Result<domain::CheckpointSummary, SdkTypeConversionError> try_from(
    value::CheckpointSummary summary) {
  domain::CheckpointSummary out;
  // Without end-of-epoch data no committee is converted, and the domain field stays as
  // default-constructed.
  if (summary.end_of_epoch_data) {
    VELN_TRY(out.end_of_epoch_data, try_from(std::move(*summary.end_of_epoch_data)));
  }
  out.epoch = summary.epoch;
  out.sequence_number = summary.sequence_number;
  out.network_total_transactions = summary.network_total_transactions;
  out.content_digest = from<domain::CheckpointContentsDigest>(summary.content_digest);
  if (summary.previous_digest) {
    out.previous_digest = from<domain::CheckpointDigest>(*summary.previous_digest);
  }
  out.epoch_rolling_transaction_fees = ToTransactionFee(summary.epoch_rolling_transaction_fees);
  out.timestamp_ms = summary.timestamp_ms;
  out.checkpoint_commitments = ToCheckpointCommitments(summary.checkpoint_commitments);
  out.version_specific_data = std::move(summary.version_specific_data);
  return out;
}

}  // namespace veln::rpc::utils
