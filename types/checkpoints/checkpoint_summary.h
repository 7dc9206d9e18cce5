// CheckpointSummary: one step of the chain's progress as the full node certifies it: its place in
// the sequence, the digest of its contents and of the previous checkpoint, the fees of the epoch so
// far, its commitments and, on the last checkpoint of an epoch, the next epoch's committee.
// The library builds these from the node's messages and hands them to Python; it writes no BCS for
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/checkpoints/checkpoint_commitment.h"
#include "types/committee/committee.h"
#include "types/digests/digest.h"
#include "types/effects/transaction_fee.h"
#include "types/record/declare.h"

namespace veln::types {

// What the last checkpoint of an epoch says about the next one. Its Python keys are camelCase.
struct EndOfEpochData {
  static constexpr std::string_view kName = "EndOfEpochData";
  static constexpr auto kFields() {
    using record::Field;
    using E = EndOfEpochData;
    return std::tuple{Field("nextEpochValidatorCommittee", &E::next_epoch_committee),
                      Field("nextEpochProtocolVersion", &E::next_epoch_protocol_version),
                      Field("epochCommitments", &E::epoch_commitments)};
  }

  Committee next_epoch_committee;
  std::uint64_t next_epoch_protocol_version = 0;
  std::vector<CheckpointCommitment> epoch_commitments;
};

struct CheckpointSummary {
  static constexpr std::string_view kName = "CheckpointSummary";
  static constexpr auto kFields() {
    using record::Field;
    using S = CheckpointSummary;
    return std::tuple{Field("epoch", &S::epoch),
                      Field("sequence_number", &S::sequence_number),
                      Field("network_total_transactions", &S::network_total_transactions),
                      Field("content_digest", &S::content_digest),
                      Field("previous_digest", &S::previous_digest),
                      Field("epoch_rolling_transaction_fees", &S::epoch_rolling_transaction_fees),
                      Field("timestamp_ms", &S::timestamp_ms),
                      Field("checkpoint_commitments", &S::checkpoint_commitments),
                      Field("end_of_epoch_data", &S::end_of_epoch_data),
                      Field("version_specific_data", &S::version_specific_data)};
  }

  std::uint64_t epoch = 0;
  std::uint64_t sequence_number = 0;
  std::uint64_t network_total_transactions = 0;
  CheckpointContentsDigest content_digest;
  // Absent on the first checkpoint.
  std::optional<CheckpointDigest> previous_digest;
  TransactionFee epoch_rolling_transaction_fees;
  // Milliseconds since the Unix epoch.
  std::uint64_t timestamp_ms = 0;
  std::vector<CheckpointCommitment> checkpoint_commitments;
  // Present on the last checkpoint of an epoch.
  std::optional<EndOfEpochData> end_of_epoch_data;
  // Opaque to the client; a list of ints in the Python form.
  std::vector<std::uint8_t> version_specific_data;
};

}  // namespace veln::types
