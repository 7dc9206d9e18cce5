// The two conversions of the node client from node messages to domain records: an object (for the
// object getter and each listed object) and a checkpoint's certified summary.
#pragma once

#include "common/result.h"
#include "rpc/proto/veln/checkpoint.h"
#include "rpc/proto/veln/object.h"
#include "rpc/utils/errors/try_from_proto_error.h"
#include "types/checkpoints/certified_checkpoint.h"
#include "types/object/object.h"

namespace veln::rpc::api::client {

// Every field but the message's digest is required (the domain object computes its own digest);
// the ID is put in front of the contents. A failure is the invalid field "object" with the
// field's own error as its cause.
Result<veln::types::Object, utils::TryFromProtoError> object_try_from_proto(
    const proto::veln::Object& message);

// The summary and the validators' signature; the first of these failures is returned: summary
// missing, summary invalid (as the node sent it, or as a domain summary), signature missing,
// signature invalid (its own error, naming its own field). Signature bytes that are no BLS12-381
// point are the invalid field "signature" with the signature library's text.
Result<veln::types::CertifiedCheckpointSummary, utils::TryFromProtoError>
certified_checkpoint_summary_try_from_proto(const proto::veln::Checkpoint& message);

}  // namespace veln::rpc::api::client
