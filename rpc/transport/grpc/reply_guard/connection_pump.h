// Carries one gRPC connection to the server and back through a FrameWatch, until either side
// closes it. Reads from a side only while the other side keeps up, so what the pump holds stays
// bounded whatever the server sends.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "rpc/transport/grpc/reply_guard/node_socket.h"

namespace veln::rpc::transport::grpc::reply_guard {

// Connects to `server` for the gRPC connection on `client_fd` (non-blocking), pumps, then closes
// both. A server that cannot be reached closes gRPC's connection at once, which gRPC sees as a
// failed attempt.
void PumpConnection(int client_fd, const ServerAddress& server,
                    std::shared_ptr<const std::atomic<std::size_t>> ceiling);

}  // namespace veln::rpc::transport::grpc::reply_guard
