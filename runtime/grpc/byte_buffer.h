// Copies between message bytes and gRPC's ByteBuffer.
#pragma once

#include <grpcpp/support/byte_buffer.h>

#include "rpc/transport/call_status.h"

namespace veln::runtime::grpc {

::grpc::ByteBuffer ToByteBuffer(const rpc::transport::Bytes& bytes);

rpc::transport::Bytes ToBytes(const ::grpc::ByteBuffer& buffer);

}  // namespace veln::runtime::grpc
