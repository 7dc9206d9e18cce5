// The statuses a call ends with as gRPC reports them, with the response metadata (headers, then
// trailers). The statuses for a reply the transport refuses are in rpc/transport/reply_status.h.
#pragma once

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport::grpc::internal {

// The response headers (only when they were received) followed by the trailers.
Metadata ResponseMetadata(const ::grpc::ClientContext& context,
                                          bool headers_received);

CallStatus FromGrpc(const ::grpc::Status& status,
                                    Metadata metadata);

}  // namespace veln::rpc::transport::grpc::internal
