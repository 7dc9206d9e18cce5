// The reply guard of one channel: a local HTTP/2 relay that gRPC connects to instead of the server.
// Each connection gRPC opens is carried to the server (in TLS when the URL asks for it) by the
// process's guard loop (guard_loop.h), through a FrameWatch that refuses reply messages above the
// ceiling before gRPC gathers them (frame_watch.h).
//
// gRPC reaches the guard through an abstract Unix socket with a random name, and the guard serves
// only connections made by its own process. Dropping the guard stops new connections; the ones
// gRPC still uses run on until gRPC closes them, so calls in flight are not cut.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/result.h"
#include "rpc/transport/grpc/reply_guard/node_socket.h"

namespace veln::rpc::transport::grpc::reply_guard {

class ReplyGuard {
 public:
  static Result<std::unique_ptr<ReplyGuard>, std::string> Start(ServerAddress server);
  ~ReplyGuard();
  ReplyGuard(const ReplyGuard&) = delete;
  ReplyGuard& operator=(const ReplyGuard&) = delete;

  // The target gRPC connects to.
  const std::string& target() const { return target_; }

  // Lets reply messages of up to `max_reply_bytes` through from now on: each call allows its own
  // limit before it starts, and the call itself refuses what lies between its limit and the
  // ceiling.
  void Allow(std::size_t max_reply_bytes);

 private:
  ReplyGuard(std::string target, std::shared_ptr<std::atomic<std::size_t>> ceiling,
             std::uint64_t listener)
      : target_(std::move(target)), ceiling_(std::move(ceiling)), listener_(listener) {}

  const std::string target_;
  const std::shared_ptr<std::atomic<std::size_t>> ceiling_;
  const std::uint64_t listener_;  // its id in the guard loop
};

}  // namespace veln::rpc::transport::grpc::reply_guard
