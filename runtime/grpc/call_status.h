// The statuses a call ends with: gRPC's own, and the ones the transport gives for a reply it does
// not accept. Each carries the response metadata (headers, then trailers).
#pragma once

#include <cstddef>

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "rpc/transport/call_status.h"

namespace veln::runtime::grpc {

// The response headers (only when they were received) followed by the trailers.
rpc::transport::Metadata ResponseMetadata(const ::grpc::ClientContext& context,
                                          bool headers_received);

rpc::transport::CallStatus FromGrpc(const ::grpc::Status& status,
                                    rpc::transport::Metadata metadata);

// kInternal "Missing response message.": a unary reply that ended without a message.
rpc::transport::CallStatus MissingResponseMessage(rpc::transport::Metadata metadata);

// kOutOfRange: a reply message of `found` bytes above the call's limit.
rpc::transport::CallStatus ReplyTooLarge(std::size_t found, std::size_t limit,
                                         rpc::transport::Metadata metadata);

}  // namespace veln::runtime::grpc
