// One server-streaming call through gRPC's callback API, read by an Asio coroutine.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <grpcpp/generic/generic_stub.h>

#include "common/result.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/grpc/internal/call_spec.h"

namespace veln::rpc::transport::grpc::internal {

// Starts the call on `stub` (used only while starting) and completes once the response headers
// have arrived, or with the status of a call that ended before. Cancelling the coroutine that
// awaits the start or a Next() cancels the call.
boost::asio::awaitable<
    Result<std::unique_ptr<ReplyStream>, CallStatus>>
CallServerStream(::grpc::GenericStub& stub, CallSpec spec);

}  // namespace veln::rpc::transport::grpc::internal
