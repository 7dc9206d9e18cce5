#include "rpc/types/checkpoint.h"

#include <string_view>
#include <utility>

#include "rpc/types/required.h"
#include "rpc/types/timestamp.h"

namespace veln::rpc::types::checkpoint {
namespace {

using utils::TryFromProtoError;

Result<Digest, TryFromProtoError> DigestField(std::string_view text, std::string_view name) {
  return ParseField(text, name, Digest::from_str);
}

template <class Message>
Result<std::vector<CheckpointCommitment>, TryFromProtoError> Commitments(
    const std::vector<Message>& messages) {
  std::vector<CheckpointCommitment> commitments;
  commitments.reserve(messages.size());
  for (const auto& message : messages) {
    VELN_TRY(auto commitment, CheckpointCommitment::try_from(message));
    commitments.push_back(std::move(commitment));
  }
  return commitments;
}

}  // namespace

Result<CheckpointSummary, TryFromProtoError> CheckpointSummary::try_from(
    const proto::veln::CheckpointSummary& message) {
  CheckpointSummary summary;
  VELN_TRY(summary.epoch, Required(message.epoch, "epoch"));
  VELN_TRY(summary.sequence_number, Required(message.sequence_number, "sequence_number"));
  VELN_TRY(summary.network_total_transactions,
           Required(message.total_network_transactions, "total_network_transactions"));
  VELN_TRY(summary.content_digest,
           ParseRequired(message.content_digest, "content_digest", Digest::from_str));
  if (message.previous_digest) {
    VELN_TRY(summary.previous_digest, DigestField(*message.previous_digest, "previous_digest"));
  }
  VELN_TRY(summary.epoch_rolling_transaction_fees,
           ConvertRequired(message.epoch_rolling_transaction_fees, "epoch_rolling_transaction_fees",
                           fee::TransactionFee::try_from));
  // Named after the value's field: the message's own field is "timestamp".
  VELN_TRY(summary.timestamp_ms,
           ConvertRequired(message.timestamp, "timestamp_ms", TimestampMillis));
  VELN_TRY(summary.checkpoint_commitments, Commitments(message.commitments));
  if (message.end_of_epoch_data) {
    VELN_TRY(summary.end_of_epoch_data, EndOfEpochData::try_from(*message.end_of_epoch_data));
  }
  return summary;
}

Result<EndOfEpochData, TryFromProtoError> EndOfEpochData::try_from(
    const proto::veln::EndOfEpochData& message) {
  EndOfEpochData data;
  VELN_TRY(data.next_epoch_protocol_version,
           Required(message.next_epoch_protocol_version, "next_epoch_protocol_version"));
  VELN_TRY(auto committee_message,
           Required(message.next_epoch_validator_committee, "next_epoch_validator_committee"));
  auto committee = ValidatorCommittee::try_from(std::move(committee_message));
  if (!committee.ok()) {
    return Err(TryFromProtoError::invalid("next_epoch_validator_committee", committee.error()));
  }
  data.next_epoch_validator_committee = std::move(*committee);
  VELN_TRY(data.epoch_commitments, Commitments(message.epoch_commitments));
  return data;
}

Result<CheckpointCommitment, TryFromProtoError> CheckpointCommitment::try_from(
    const proto::veln::CheckpointCommitment& message) {
  CheckpointCommitment commitment;
  switch (message.kind.value_or(0)) {
    case 1:
      commitment.kind = CheckpointCommitmentKind::kECMHLiveObjectSetDigest;
      break;
    case 2:
      commitment.kind = CheckpointCommitmentKind::kCheckpointArtifactsDigest;
      break;
    default:
      return Err(TryFromProtoError::invalid("kind", "unknown CheckpointCommitmentKind"));
  }
  // An absent digest reads as the empty text, which is no digest.
  VELN_TRY(commitment.digest, DigestField(message.digest.value_or(""), "digest"));
  return commitment;
}

Result<ValidatorCommittee, TryFromProtoError> ValidatorCommittee::try_from(
    proto::veln::ValidatorCommittee message) {
  ValidatorCommittee committee;
  VELN_TRY(committee.epoch, Required(message.epoch, "epoch"));
  committee.members.reserve(message.members.size());
  for (const auto& member_message : message.members) {
    VELN_TRY(auto member, ValidatorCommitteeMember::try_from(member_message));
    committee.members.push_back(std::move(member));
  }
  return committee;
}

Result<ValidatorCommitteeMember, TryFromProtoError> ValidatorCommitteeMember::try_from(
    const proto::veln::ValidatorCommitteeMember& message) {
  ValidatorCommitteeMember member;
  VELN_TRY(member.authority_key, Required(message.authority_key, "authority_key"));
  VELN_TRY(member.weight, Required(message.weight, "weight"));
  VELN_TRY(member.network_metadata, ConvertRequired(message.network_metadata, "network_metadata",
                                                    ValidatorNetworkMetadata::try_from));
  return member;
}

Result<ValidatorNetworkMetadata, TryFromProtoError> ValidatorNetworkMetadata::try_from(
    const proto::veln::ValidatorNetworkMetadata& message) {
  ValidatorNetworkMetadata metadata;
  VELN_TRY(metadata.consensus_address, Required(message.consensus_address, "consensus_address"));
  VELN_TRY(metadata.hostname, Required(message.hostname, "hostname"));
  VELN_TRY(metadata.protocol_key, Required(message.protocol_key, "protocol_key"));
  VELN_TRY(metadata.network_key, Required(message.network_key, "network_key"));
  return metadata;
}

}  // namespace veln::rpc::types::checkpoint
