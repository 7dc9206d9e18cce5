// The certified checkpoint: a checkpoint summary in an envelope with the validators' aggregated
// BLS12-381 signature and the bitmap of who signed. The library carries the signature to Python
// without verifying it.
#pragma once

#include <cstdint>
#include <roaring/roaring.hh>
#include <string_view>
#include <tuple>

#include "types/checkpoints/checkpoint_summary.h"
#include "types/crypto/bls.h"
#include "types/form/value_sink.h"
#include "types/record/declare.h"
#include "types/transaction/envelope.h"

namespace veln::types {

// Field adapter: a signers bitmap reaches Python as bytes in the portable serialisation of
// roaring bitmaps, the format other roaring implementations read.
struct PortableRoaringBytes {
  static void WriteForm(const Roaring& bitmap, form::ValueSink& sink);
};

struct AuthorityQuorumSignInfo {
  static constexpr std::string_view kName = "AuthorityQuorumSignInfo";
  static constexpr auto kFields() {
    using record::Field;
    using I = AuthorityQuorumSignInfo;
    return std::tuple{Field("epoch", &I::epoch), Field("signature", &I::signature),
                      Field<PortableRoaringBytes>("signers_map", &I::signers_map)};
  }

  std::uint64_t epoch = 0;
  BlsSignature signature;
  // The signers' positions in the epoch's committee.
  Roaring signers_map;

  friend bool operator==(const AuthorityQuorumSignInfo&, const AuthorityQuorumSignInfo&) = default;
};

using CertifiedCheckpointSummary = Envelope<CheckpointSummary, AuthorityQuorumSignInfo>;

}  // namespace veln::types
