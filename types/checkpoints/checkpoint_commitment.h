// CheckpointCommitment: a digest a checkpoint commits to, of one of two kinds. The live-object-set
// kind wraps its digest in a record of one field, the artifacts kind holds the digest itself; the
// two therefore differ in their Python forms ({kind: {"digest": ...}} against {kind: ...}).
#pragma once

#include "types/digests/digest.h"
#include "types/record/declare.h"

namespace veln::types {

using ECMHLiveObjectSetDigest = record::OneFieldKind<"ECMHLiveObjectSetDigest", "digest", Digest>;
using CheckpointArtifactsDigest = record::NewtypeKind<"CheckpointArtifactsDigest", Digest>;

struct CheckpointCommitment
    : record::Enum<"CheckpointCommitment", ECMHLiveObjectSetDigest, CheckpointArtifactsDigest> {
  using Enum::Enum;
};

}  // namespace veln::types
