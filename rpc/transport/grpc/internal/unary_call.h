// One unary call through gRPC's callback API, awaited by an Asio coroutine.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <grpcpp/generic/generic_stub.h>

#include "common/result.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/grpc/internal/call_spec.h"

namespace veln::rpc::transport::grpc::internal {

// Starts the call on `stub` (used only while starting) and completes on the awaiting coroutine's
// executor. Cancelling the coroutine cancels the call.
boost::asio::awaitable<Result<UnaryReply, CallStatus>> CallUnary(
    ::grpc::GenericStub& stub, CallSpec spec);

}  // namespace veln::rpc::transport::grpc::internal
