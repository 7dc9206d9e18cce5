/*
 * Copies message bytes into a single-slice gRPC buffer, and gathers a buffer's slices back into
 * one contiguous vector.
 */
#include "rpc/transport/grpc/internal/byte_buffer.h"

#include <vector>

#include <grpcpp/support/slice.h>

namespace veln::rpc::transport::grpc::internal {

::grpc::ByteBuffer ToByteBuffer(const Bytes& bytes) {
  ::grpc::Slice slice(bytes.data(), bytes.size());
  return ::grpc::ByteBuffer(&slice, 1);
}

Bytes ToBytes(const ::grpc::ByteBuffer& buffer) {
  Bytes bytes;
  std::vector<::grpc::Slice> slices;
  // An unset or unreadable buffer gives an empty result, the same as a zero-length message.
  if (!buffer.Valid() || !buffer.Dump(&slices).ok()) return bytes;
  bytes.reserve(buffer.Length());
  for (const ::grpc::Slice& slice : slices) {
    bytes.insert(bytes.end(), slice.begin(), slice.end());
  }
  return bytes;
}

}  // namespace veln::rpc::transport::grpc::internal
