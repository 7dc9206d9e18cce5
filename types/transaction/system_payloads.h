// The payloads of the three system kinds of a transaction. The library never builds these; it
// decodes them from caller-supplied bytes and re-encodes, hashes, copies and converts them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "types/digests/digest.h"
#include "types/object/object.h"
#include "types/record/declare.h"

namespace veln::types {

// The objects a genesis transaction creates. They are shared immutable handles, so copying the
// payload only raises their reference counts.
struct GenesisTransaction {
  static constexpr std::string_view kName = "GenesisTransaction";
  static constexpr auto kFields() {
    return std::tuple{record::Field("objects", &GenesisTransaction::objects)};
  }
  std::vector<Object> objects;
  friend bool operator==(const GenesisTransaction&, const GenesisTransaction&) = default;
};

struct ConsensusCommitPrologueV1 {
  static constexpr std::string_view kName = "ConsensusCommitPrologueV1";
  static constexpr auto kFields() {
    using record::Field;
    using R = ConsensusCommitPrologueV1;
    return std::tuple{Field("epoch", &R::epoch), Field("round", &R::round),
                      Field("sub_dag_index", &R::sub_dag_index),
                      Field("commit_timestamp_ms", &R::commit_timestamp_ms),
                      Field("consensus_commit_digest", &R::consensus_commit_digest),
                      Field("additional_state_digest", &R::additional_state_digest)};
  }
  std::uint64_t epoch = 0;
  std::uint64_t round = 0;
  std::optional<std::uint64_t> sub_dag_index;
  std::uint64_t commit_timestamp_ms = 0;
  ConsensusCommitDigest consensus_commit_digest;
  AdditionalConsensusStateDigest additional_state_digest;
  friend bool operator==(const ConsensusCommitPrologueV1&,
                         const ConsensusCommitPrologueV1&) = default;
};

// A named protocol version number: 8 bytes little-endian.
struct ProtocolVersion {
  static constexpr std::string_view kName = "ProtocolVersion";
  static constexpr auto kShape = record::Shape::kTuple;
  static constexpr auto kFields() { return std::tuple{record::Field("0", &ProtocolVersion::value)}; }
  std::uint64_t value = 0;
  friend bool operator==(const ProtocolVersion&, const ProtocolVersion&) = default;
};

struct ChangeEpoch {
  static constexpr std::string_view kName = "ChangeEpoch";
  static constexpr auto kFields() {
    using record::Field;
    return std::tuple{Field("epoch", &ChangeEpoch::epoch),
                      Field("epoch_start_timestamp_ms", &ChangeEpoch::epoch_start_timestamp_ms),
                      Field("protocol_version", &ChangeEpoch::protocol_version),
                      Field("fees", &ChangeEpoch::fees),
                      Field("epoch_randomness", &ChangeEpoch::epoch_randomness)};
  }
  std::uint64_t epoch = 0;
  std::uint64_t epoch_start_timestamp_ms = 0;
  ProtocolVersion protocol_version;
  std::uint64_t fees = 0;
  std::vector<std::uint8_t> epoch_randomness;
  friend bool operator==(const ChangeEpoch&, const ChangeEpoch&) = default;
};

}  // namespace veln::types
