// The checked form of the validators' aggregated signature on a checkpoint: its epoch, the 48
// signature bytes (only their length is checked here; whether they are a curve point is the next
// step's concern) and the set of signer indexes.
#pragma once

#include <array>
#include <cstdint>
#include <roaring/roaring.hh>

#include "common/result.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/utils/errors/try_from_proto_error.h"

namespace veln::rpc::types::crypto::validator {

struct ValidatorAggregatedSignature {
  std::uint64_t epoch = 0;
  std::array<std::uint8_t, 48> signature{};
  // The committee positions of the signers; any 32-bit index, each at most once.
  Roaring bitmap;

  // Epoch and signature are required, and the signature must be exactly 48 bytes; repeated
  // signer indexes collapse into one.
  static Result<ValidatorAggregatedSignature, utils::TryFromProtoError> try_from(
      const proto::veln::ValidatorAggregatedSignature& message);

  bool operator==(const ValidatorAggregatedSignature&) const = default;
};

}  // namespace veln::rpc::types::crypto::validator
