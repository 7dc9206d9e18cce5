// The statuses a call ends with as gRPC reports them, with the response metadata (headers, then
// trailers). The statuses for a reply the transport refuses are in rpc/transport/reply_status.h.
#pragma once

#include <cstddef>

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport::grpc::internal {

// The response headers (only when they were received) followed by the trailers.
Metadata ResponseMetadata(const ::grpc::ClientContext& context, bool headers_received);

// The status of a failed call. The reply guard's refusal of a message above the call's limit of
// `max_reply_bytes` becomes the call's own (rpc/transport/reply_status.h), without the trailer that
// named the size.
CallStatus FromGrpc(const ::grpc::Status& status, Metadata metadata, std::size_t max_reply_bytes);

}  // namespace veln::rpc::transport::grpc::internal
