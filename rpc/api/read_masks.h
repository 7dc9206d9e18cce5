// The read masks of the node client's requests: each names exactly the paths the client reads.
#pragma once

#include "rpc/proto/well_known.h"

namespace veln::rpc::api {

// Every field of an Object the conversion reads, and its digest.
proto::FieldMask ObjectReadMask();
// A Checkpoint's summary and signature.
proto::FieldMask CheckpointReadMask();
// An Epoch's number, first and last checkpoints, start and end times and protocol version.
proto::FieldMask EpochReadMask();

}  // namespace veln::rpc::api
