// Eager connection: waiting, from an Asio coroutine, until a gRPC channel is ready.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>
#include <grpcpp/channel.h>

#include "common/result.h"
#include "rpc/transport/transport_error.h"

namespace veln::rpc::transport::grpc::internal {

// Asks the channel to connect and waits until it is ready. Fails with kTransport when the attempt
// fails (the channel reports a transient failure or shut down) or `timeout` passes first, and with
// kCancelled when the awaiting coroutine is cancelled.
boost::asio::awaitable<Status<TransportError>> WaitUntilReady(
    std::shared_ptr<::grpc::Channel> channel, std::optional<std::chrono::milliseconds> timeout);

// Drops a reference to a channel that may be going. This gRPC leaves a connection open for good
// when a channel is destroyed while it connects; so a channel that is idle or connecting is kept
// (by a watch of its state) until it is ready, has failed or has stayed idle for a moment, and
// is dropped then, on the thread that drains the watches.
void ReleaseWhenSettled(std::shared_ptr<::grpc::Channel> channel);

}  // namespace veln::rpc::transport::grpc::internal
