// Copies between message bytes and gRPC's ByteBuffer.
#pragma once

#include <grpcpp/support/byte_buffer.h>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport::grpc::internal {

::grpc::ByteBuffer ToByteBuffer(const Bytes& bytes);

Bytes ToBytes(const ::grpc::ByteBuffer& buffer);

}  // namespace veln::rpc::transport::grpc::internal
