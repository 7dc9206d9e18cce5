/*
 * Converts a checkpoint summary message, with everything nested in it, into checked value types.
 * CheckpointSummary::try_from drives the work: it reads its own fields, converts the list of
 * commitments and, when present, the end-of-epoch data, which leads on to the committee, its
 * members and their network metadata. The conversions fill a local value and return it once
 * complete, so a caller gets a whole result or an error. Statement order decides which of several
 * bad fields is reported.
 */
#include "rpc/types/checkpoint.h"

#include <string_view>
#include <utility>

#include "rpc/types/required.h"
#include "rpc/types/timestamp.h"

namespace veln::rpc::types::checkpoint {
namespace {

using proto::kFieldName;
using utils::TryFromProtoError;

// For digests whose presence the caller has already dealt with; the name is passed in because the
// text alone cannot tell the error which field it came from.
Result<Digest, TryFromProtoError> DigestField(std::string_view text, std::string_view name) {
  return ParseField(text, name, Digest::from_str);
}

// Shared by the summary's commitments and the end-of-epoch ones. Message order is kept and an
// empty list gives an empty vector, but one bad entry fails the whole list.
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
  using Message = proto::veln::CheckpointSummary;
  CheckpointSummary summary;
  // The member pointer given as template argument selects the field and also supplies its name for
  // the error.
  VELN_TRY(summary.epoch, Required<&Message::epoch>(message));
  VELN_TRY(summary.sequence_number, Required<&Message::sequence_number>(message));
  VELN_TRY(summary.network_total_transactions,
           Required<&Message::total_network_transactions>(message));
  VELN_TRY(summary.content_digest,
           ParseRequired<&Message::content_digest>(message, Digest::from_str));
  // Absence is accepted and leaves the optional empty; a text that is present but does not parse
  // still fails the summary.
  if (message.previous_digest) {
    VELN_TRY(summary.previous_digest,
             DigestField(*message.previous_digest, kFieldName<&Message::previous_digest>));
  }
  VELN_TRY(summary.epoch_rolling_transaction_fees,
           ConvertRequired<&Message::epoch_rolling_transaction_fees>(
               message, fee::TransactionFee::try_from));
  // Named after the value's field: the message's own field is "timestamp".
  VELN_TRY(summary.timestamp_ms,
           ConvertRequired(message.timestamp, "timestamp_ms", TimestampMillis));
  VELN_TRY(summary.checkpoint_commitments, Commitments(message.commitments));
  // The block may be absent, but once present its protocol version and committee are both
  // required.
  if (message.end_of_epoch_data) {
    VELN_TRY(summary.end_of_epoch_data, EndOfEpochData::try_from(*message.end_of_epoch_data));
  }
  return summary;
}

Result<EndOfEpochData, TryFromProtoError> EndOfEpochData::try_from(
    const proto::veln::EndOfEpochData& message) {
  using Message = proto::veln::EndOfEpochData;
  EndOfEpochData data;
  // Read ahead of the committee, so a message lacking both reports the protocol version.
  VELN_TRY(data.next_epoch_protocol_version,
           Required<&Message::next_epoch_protocol_version>(message));
  VELN_TRY(auto committee_message, Required<&Message::next_epoch_validator_committee>(message));
  // Checked by hand, since VELN_TRY would return the inner error unchanged. A member without a
  // weight thus surfaces as an invalid "next_epoch_validator_committee" with the weight error
  // inside it.
  auto committee = ValidatorCommittee::try_from(std::move(committee_message));
  if (!committee.ok()) {
    return Err(TryFromProtoError::invalid(kFieldName<&Message::next_epoch_validator_committee>,
                                          committee.error()));
  }
  // Dereferencing the result is valid here because the failed case has already returned.
  data.next_epoch_validator_committee = std::move(*committee);
  VELN_TRY(data.epoch_commitments, Commitments(message.epoch_commitments));
  return data;
}

Result<CheckpointCommitment, TryFromProtoError> CheckpointCommitment::try_from(
    const proto::veln::CheckpointCommitment& message) {
  using Message = proto::veln::CheckpointCommitment;
  CheckpointCommitment commitment;
  // The kind is settled before the digest is read, so an unknown kind hides a bad digest. An
  // absent kind counts as 0 and is refused like any other unlisted number.
  switch (message.kind.value_or(0)) {
    case 1:
      commitment.kind = CheckpointCommitmentKind::kECMHLiveObjectSetDigest;
      break;
    case 2:
      commitment.kind = CheckpointCommitmentKind::kCheckpointArtifactsDigest;
      break;
    default:
      return Err(TryFromProtoError::invalid(kFieldName<&Message::kind>,
                                            "unknown CheckpointCommitmentKind"));
  }
  // An absent digest reads as the empty text, which is no digest.
  VELN_TRY(commitment.digest,
           DigestField(message.digest.value_or(""), kFieldName<&Message::digest>));
  return commitment;
}

Result<ValidatorCommittee, TryFromProtoError> ValidatorCommittee::try_from(
    proto::veln::ValidatorCommittee message) {
  using Message = proto::veln::ValidatorCommittee;
  ValidatorCommittee committee;
  // This epoch is stored as given and is not compared with the epoch of the enclosing summary.
  VELN_TRY(committee.epoch, Required<&Message::epoch>(message));
  committee.members.reserve(message.members.size());
  // The first member that fails ends the conversion, and the members already collected are
  // discarded. An empty list yields a committee without members.
  for (const auto& member_message : message.members) {
    VELN_TRY(auto member, ValidatorCommitteeMember::try_from(member_message));
    committee.members.push_back(std::move(member));
  }
  return committee;
}

Result<ValidatorCommitteeMember, TryFromProtoError> ValidatorCommitteeMember::try_from(
    const proto::veln::ValidatorCommitteeMember& message) {
  using Message = proto::veln::ValidatorCommitteeMember;
  ValidatorCommitteeMember member;
  VELN_TRY(member.authority_key, Required<&Message::authority_key>(message));
  VELN_TRY(member.weight, Required<&Message::weight>(message));
  // Metadata is required for a member, so one validator lacking it makes the whole committee fail.
  VELN_TRY(member.network_metadata, ConvertRequired<&Message::network_metadata>(
                                        message, ValidatorNetworkMetadata::try_from));
  return member;
}

// The four values are taken over without parsing. An error here passes unchanged through the
// member and the committee, and gets its outer field name in EndOfEpochData::try_from: a missing
// hostname ends up inside an invalid "next_epoch_validator_committee".
Result<ValidatorNetworkMetadata, TryFromProtoError> ValidatorNetworkMetadata::try_from(
    const proto::veln::ValidatorNetworkMetadata& message) {
  using Message = proto::veln::ValidatorNetworkMetadata;
  ValidatorNetworkMetadata metadata;
  VELN_TRY(metadata.consensus_address, Required<&Message::consensus_address>(message));
  VELN_TRY(metadata.hostname, Required<&Message::hostname>(message));
  VELN_TRY(metadata.protocol_key, Required<&Message::protocol_key>(message));
  VELN_TRY(metadata.network_key, Required<&Message::network_key>(message));
  return metadata;
}

}  // namespace veln::rpc::types::checkpoint
