// Messages of package veln.rpc that describe certified checkpoints (summary, quorum signature,
// contents, transactions), validator committees and epochs with their protocol configuration.
// Only decoded; the conversions decide which fields are required and parse texts and keys.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/veln/object.h"
#include "rpc/proto/veln/signature.h"
#include "rpc/proto/veln/system_state.h"
#include "rpc/proto/veln/transaction.h"
#include "rpc/proto/well_known.h"

namespace veln::rpc::proto::veln {

// Used in two places, CheckpointSummary::commitments and EndOfEpochData::epoch_commitments, so a
// change to its field numbers affects both.
struct CheckpointCommitment {
  // The raw number as received. An int32 can also hold a kind this code has no name for, so
  // whoever interprets it needs a branch for unknown values.
  std::optional<std::int32_t> kind;
  std::optional<std::string> digest;

  static constexpr std::string_view kName = "CheckpointCommitment";
  // Ties each member to its protobuf field number and name. The number identifies the field on the
  // wire, so it has to match the node's schema and stay with its member; reordering the struct's
  // members does not change it.
  static constexpr auto Fields() {
    return std::tuple{Field<&CheckpointCommitment::kind>{1, "kind"},
                      Field<&CheckpointCommitment::digest>{2, "digest"}};
  }
  // Compares member by member, and presence counts: an absent kind and a kind of 0 are unequal,
  // although a reader might treat both as the default.
  bool operator==(const CheckpointCommitment&) const = default;
};

struct ValidatorNetworkMetadata {
  std::optional<std::string> consensus_address;
  std::optional<std::string> hostname;
  // Both keys are raw bytes of whatever length arrived; this struct sets no size, so a conversion
  // to a fixed-size key has to check the length first.
  std::optional<Bytes> protocol_key;
  std::optional<Bytes> network_key;

  static constexpr std::string_view kName = "ValidatorNetworkMetadata";
  static constexpr auto Fields() {
    return std::tuple{Field<&ValidatorNetworkMetadata::consensus_address>{1, "consensus_address"},
                      Field<&ValidatorNetworkMetadata::hostname>{2, "hostname"},
                      Field<&ValidatorNetworkMetadata::protocol_key>{3, "protocol_key"},
                      Field<&ValidatorNetworkMetadata::network_key>{4, "network_key"}};
  }
  bool operator==(const ValidatorNetworkMetadata&) const = default;
};

// Has to stay below ValidatorNetworkMetadata, because std::optional needs the complete type of
// what it holds. The same rule orders the other nested messages here, inner ones first.
struct ValidatorCommitteeMember {
  std::optional<Bytes> authority_key;
  // Test for presence before reading: dereferencing an empty optional is undefined behaviour, and
  // an absent weight is not the same as a weight of 0.
  std::optional<std::uint64_t> weight;
  std::optional<ValidatorNetworkMetadata> network_metadata;

  static constexpr std::string_view kName = "ValidatorCommitteeMember";
  static constexpr auto Fields() {
    return std::tuple{Field<&ValidatorCommitteeMember::authority_key>{1, "authority_key"},
                      Field<&ValidatorCommitteeMember::weight>{2, "weight"},
                      Field<&ValidatorCommitteeMember::network_metadata>{3, "network_metadata"}};
  }
  bool operator==(const ValidatorCommitteeMember&) const = default;
};

struct ValidatorCommittee {
  std::optional<std::uint64_t> epoch;
  // The order is significant. ValidatorAggregatedSignature::bitmap refers to members by index, so
  // sorting or filtering this list would make those indexes point at other validators.
  std::vector<ValidatorCommitteeMember> members;

  static constexpr std::string_view kName = "ValidatorCommittee";
  static constexpr auto Fields() {
    return std::tuple{Field<&ValidatorCommittee::epoch>{1, "epoch"},
                      Field<&ValidatorCommittee::members>{2, "members"}};
  }
  bool operator==(const ValidatorCommittee&) const = default;
};

// Fields 2 and 3 are not declared.
struct EndOfEpochData {
  // A whole nested committee, with its own optional epoch and member list. A present committee may
  // still have no members, so presence alone does not prove that it is usable.
  std::optional<ValidatorCommittee> next_epoch_validator_committee;
  std::optional<std::uint64_t> next_epoch_protocol_version;
  std::vector<CheckpointCommitment> epoch_commitments;

  static constexpr std::string_view kName = "EndOfEpochData";
  static constexpr auto Fields() {
    // The numbers run 1, 4, 5. Closing the gap would tie the protocol version and the commitments
    // to fields that mean something else on the wire.
    return std::tuple{
        Field<&EndOfEpochData::next_epoch_validator_committee>{1, "next_epoch_validator_committee"},
        Field<&EndOfEpochData::next_epoch_protocol_version>{4, "next_epoch_protocol_version"},
        Field<&EndOfEpochData::epoch_commitments>{5, "epoch_commitments"}};
  }
  bool operator==(const EndOfEpochData&) const = default;
};

// The summary names contents and predecessor by digest text only. The contents themselves travel
// beside it, in Checkpoint::contents.
struct CheckpointSummary {
  std::optional<std::string> digest;
  std::optional<std::uint64_t> epoch;
  std::optional<std::uint64_t> sequence_number;
  std::optional<std::uint64_t> total_network_transactions;
  std::optional<std::string> content_digest;
  // Optional, so a checkpoint without a predecessor can be expressed; an absent digest is distinct
  // from an empty text.
  std::optional<std::string> previous_digest;
  std::optional<TransactionFee> epoch_rolling_transaction_fees;
  std::optional<Timestamp> timestamp;
  // A repeated field has no presence of its own in protobuf: an empty vector means no elements
  // came, and cannot tell a missing list from an empty one.
  std::vector<CheckpointCommitment> commitments;
  // Absent and present-but-empty are different states here: a present EndOfEpochData may have none
  // of its own fields set, so test both levels.
  std::optional<EndOfEpochData> end_of_epoch_data;

  static constexpr std::string_view kName = "CheckpointSummary";
  static constexpr auto Fields() {
    // Numbers 1 to 10 without a gap. TransactionFee and Timestamp are nested messages, so their
    // inner numbers are independent of these.
    return std::tuple{
        Field<&CheckpointSummary::digest>{1, "digest"},
        Field<&CheckpointSummary::epoch>{2, "epoch"},
        Field<&CheckpointSummary::sequence_number>{3, "sequence_number"},
        Field<&CheckpointSummary::total_network_transactions>{4, "total_network_transactions"},
        Field<&CheckpointSummary::content_digest>{5, "content_digest"},
        Field<&CheckpointSummary::previous_digest>{6, "previous_digest"},
        Field<&CheckpointSummary::epoch_rolling_transaction_fees>{7,
                                                                  "epoch_rolling_transaction_fees"},
        Field<&CheckpointSummary::timestamp>{8, "timestamp"},
        Field<&CheckpointSummary::commitments>{9, "commitments"},
        Field<&CheckpointSummary::end_of_epoch_data>{10, "end_of_epoch_data"}};
  }
  bool operator==(const CheckpointSummary&) const = default;
};

// bitmap: the indexes of the committee members that signed.
struct ValidatorAggregatedSignature {
  std::optional<std::uint64_t> epoch;
  std::optional<Bytes> signature;
  // A list of positions, not packed bits: if members 0, 2 and 5 signed, it holds {0, 2, 5}. Each
  // entry has to be checked against the committee size before it is used as an index, and a
  // repeated entry must not count its weight twice.
  std::vector<std::uint32_t> bitmap;

  static constexpr std::string_view kName = "ValidatorAggregatedSignature";
  static constexpr auto Fields() {
    return std::tuple{Field<&ValidatorAggregatedSignature::epoch>{1, "epoch"},
                      Field<&ValidatorAggregatedSignature::signature>{2, "signature"},
                      Field<&ValidatorAggregatedSignature::bitmap>{3, "bitmap"}};
  }
  bool operator==(const ValidatorAggregatedSignature&) const = default;
};

// transaction and effects are plain strings here, while Checkpoint::transactions carries
// ExecutedTransaction messages. The signatures form a list because one transaction can have
// several.
struct CheckpointedTransactionInfo {
  std::optional<std::string> transaction;
  std::optional<std::string> effects;
  std::vector<UserSignature> signatures;

  static constexpr std::string_view kName = "CheckpointedTransactionInfo";
  static constexpr auto Fields() {
    return std::tuple{Field<&CheckpointedTransactionInfo::transaction>{1, "transaction"},
                      Field<&CheckpointedTransactionInfo::effects>{2, "effects"},
                      Field<&CheckpointedTransactionInfo::signatures>{3, "signatures"}};
  }
  bool operator==(const CheckpointedTransactionInfo&) const = default;
};

struct CheckpointContents {
  std::optional<std::string> digest;
  // A signed 32-bit number, unlike the unsigned 64-bit counters in the other messages, so negative
  // values are representable and reach the reader unchanged.
  std::optional<std::int32_t> version;
  std::vector<CheckpointedTransactionInfo> transactions;

  static constexpr std::string_view kName = "CheckpointContents";
  static constexpr auto Fields() {
    return std::tuple{Field<&CheckpointContents::digest>{1, "digest"},
                      Field<&CheckpointContents::version>{2, "version"},
                      Field<&CheckpointContents::transactions>{3, "transactions"}};
  }
  bool operator==(const CheckpointContents&) const = default;
};

// Every part can be missing independently, for instance when the request's read mask did not
// select it. A reader has to test each part it needs, even when another part is present.
struct Checkpoint {
  // CheckpointSummary has a sequence number and a digest as well. Each copy is its own wire field,
  // so one may be set while the other is absent.
  std::optional<std::uint64_t> sequence_number;
  std::optional<std::string> digest;
  std::optional<CheckpointSummary> summary;
  std::optional<ValidatorAggregatedSignature> signature;
  std::optional<CheckpointContents> contents;
  std::vector<ExecutedTransaction> transactions;
  // The ObjectSet wrapper gives the list a presence that a bare vector lacks: nullopt means no set
  // came, while a present set with no objects means an empty one.
  std::optional<ObjectSet> objects;

  static constexpr std::string_view kName = "Checkpoint";
  static constexpr auto Fields() {
    return std::tuple{Field<&Checkpoint::sequence_number>{1, "sequence_number"},
                      Field<&Checkpoint::digest>{2, "digest"},
                      Field<&Checkpoint::summary>{3, "summary"},
                      Field<&Checkpoint::signature>{4, "signature"},
                      Field<&Checkpoint::contents>{5, "contents"},
                      Field<&Checkpoint::transactions>{6, "transactions"},
                      Field<&Checkpoint::objects>{7, "objects"}};
  }
  bool operator==(const Checkpoint&) const = default;
};

struct ProtocolConfig {
  std::optional<std::uint64_t> protocol_version;
  // An unlisted flag is not the same as one listed as false. Look flags up with find, because
  // operator[] on a std::map would insert the missing key as false and change later comparisons.
  std::map<std::string, bool> feature_flags;
  // Values are kept as text whatever they denote, so numeric attributes still need parsing. The
  // map is sorted by key, which makes equality independent of the order in which entries arrived.
  std::map<std::string, std::string> attributes;

  static constexpr std::string_view kName = "ProtocolConfig";
  static constexpr auto Fields() {
    return std::tuple{Field<&ProtocolConfig::protocol_version>{1, "protocol_version"},
                      Field<&ProtocolConfig::feature_flags>{2, "feature_flags"},
                      Field<&ProtocolConfig::attributes>{3, "attributes"}};
  }
  bool operator==(const ProtocolConfig&) const = default;
};

// Gathers the committee, system state and protocol configuration of one epoch, each optional on
// its own.
struct Epoch {
  std::optional<std::uint64_t> epoch;
  std::optional<ValidatorCommittee> committee;
  std::optional<SystemState> system_state;
  std::optional<std::uint64_t> first_checkpoint;
  // Absent and 0 differ: 0 is a valid number, while absent says that no last checkpoint was given,
  // as for an epoch that has not finished. The same care applies to end.
  std::optional<std::uint64_t> last_checkpoint;
  std::optional<Timestamp> start;
  std::optional<Timestamp> end;
  std::optional<ProtocolConfig> protocol_config;

  static constexpr std::string_view kName = "Epoch";
  static constexpr auto Fields() {
    return std::tuple{Field<&Epoch::epoch>{1, "epoch"},
                      Field<&Epoch::committee>{2, "committee"},
                      Field<&Epoch::system_state>{3, "system_state"},
                      Field<&Epoch::first_checkpoint>{4, "first_checkpoint"},
                      Field<&Epoch::last_checkpoint>{5, "last_checkpoint"},
                      Field<&Epoch::start>{6, "start"},
                      Field<&Epoch::end>{7, "end"},
                      Field<&Epoch::protocol_config>{8, "protocol_config"}};
  }
  bool operator==(const Epoch&) const = default;
};
}  // namespace veln::rpc::proto::veln
