// The checked form of a certified checkpoint's summary as the full node sends it: every required
// field present, digests parsed, commitment kinds typed, the timestamp in milliseconds. The next
// epoch's committee is kept as the node gave it (keys as bytes, addresses as text); turning it into
// a domain committee, which parses those, is the next step's job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/types/digest.h"
#include "rpc/types/fee.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types::checkpoint {

using digest::Digest;

// Each conversion returns the first field it finds missing or invalid. Only the committee inside
// end-of-epoch data is reported wrapped (as the field "next_epoch_validator_committee"); every
// other nested error is returned as the inner conversion gave it.

// Message values: 1 and 2; every other value is refused.
enum class CheckpointCommitmentKind {
  kECMHLiveObjectSetDigest = 1,
  kCheckpointArtifactsDigest = 2,
};

struct CheckpointCommitment {
  CheckpointCommitmentKind kind = CheckpointCommitmentKind::kECMHLiveObjectSetDigest;
  Digest digest;

  static Result<CheckpointCommitment, utils::TryFromProtoError> try_from(
      const proto::veln::CheckpointCommitment& message);

  bool operator==(const CheckpointCommitment&) const = default;
};

struct ValidatorNetworkMetadata {
  std::string consensus_address;
  std::string hostname;
  std::vector<std::uint8_t> protocol_key;
  std::vector<std::uint8_t> network_key;

  static Result<ValidatorNetworkMetadata, utils::TryFromProtoError> try_from(
      const proto::veln::ValidatorNetworkMetadata& message);

  bool operator==(const ValidatorNetworkMetadata&) const = default;
};

struct ValidatorCommitteeMember {
  // Unchecked here; the domain committee requires a 96-byte BLS12-381 key.
  std::vector<std::uint8_t> authority_key;
  std::uint64_t weight = 0;
  ValidatorNetworkMetadata network_metadata;

  static Result<ValidatorCommitteeMember, utils::TryFromProtoError> try_from(
      const proto::veln::ValidatorCommitteeMember& message);

  bool operator==(const ValidatorCommitteeMember&) const = default;
};

struct ValidatorCommittee {
  std::uint64_t epoch = 0;
  // In message order.
  std::vector<ValidatorCommitteeMember> members;

  static Result<ValidatorCommittee, utils::TryFromProtoError> try_from(
      proto::veln::ValidatorCommittee message);

  bool operator==(const ValidatorCommittee&) const = default;
};

struct EndOfEpochData {
  ValidatorCommittee next_epoch_validator_committee;
  std::uint64_t next_epoch_protocol_version = 0;
  std::vector<CheckpointCommitment> epoch_commitments;

  static Result<EndOfEpochData, utils::TryFromProtoError> try_from(
      const proto::veln::EndOfEpochData& message);

  bool operator==(const EndOfEpochData&) const = default;
};

struct CheckpointSummary {
  std::uint64_t epoch = 0;
  std::uint64_t sequence_number = 0;
  std::uint64_t network_total_transactions = 0;
  Digest content_digest;
  std::optional<Digest> previous_digest;
  fee::TransactionFee epoch_rolling_transaction_fees;
  // Milliseconds since the Unix epoch; sub-millisecond parts of the message's time are dropped.
  std::uint64_t timestamp_ms = 0;
  std::vector<CheckpointCommitment> checkpoint_commitments;
  std::optional<EndOfEpochData> end_of_epoch_data;
  // The message carries none, so this stays empty.
  std::vector<std::uint8_t> version_specific_data;

  static Result<CheckpointSummary, utils::TryFromProtoError> try_from(
      const proto::veln::CheckpointSummary& message);

  bool operator==(const CheckpointSummary&) const = default;
};

}  // namespace veln::rpc::types::checkpoint
