// One connection gRPC opened to a guard, carried to the server: first its set-up (the server's
// addresses, the connect, the TLS handshake), then the pump through a FrameWatch, until either side
// closes. Driven by the guard loop's readiness events; it reads from a side only while the other
// side keeps up, so what it holds stays bounded whatever the server sends. A server that cannot be
// reached closes gRPC's connection at once, which gRPC sees as a failed attempt.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rpc/transport/grpc/reply_guard/frame_watch.h"
#include "rpc/transport/grpc/reply_guard/node_socket.h"

namespace veln::rpc::transport::grpc::reply_guard {

class GuardedConnection {
 public:
  // `client_fd`: gRPC's side, non-blocking; the connection owns it. `before_close` is called with
  // each descriptor the connection is about to close.
  GuardedConnection(int client_fd, ServerAddress server,
                    std::shared_ptr<const std::atomic<std::size_t>> ceiling,
                    NodeSocket::BeforeClose before_close);
  ~GuardedConnection();
  GuardedConnection(const GuardedConnection&) = delete;
  GuardedConnection& operator=(const GuardedConnection&) = delete;

  const ServerAddress& server() const { return server_; }

  // The server's addresses are known (none: they could not be found): the connect starts. gRPC
  // learns of a failure as a closed connection; the reason goes nowhere (the guard's thread never
  // logs).
  void Resolved(std::vector<SocketAddress> addresses);
  // Readiness (epoll events) of gRPC's side and of the server's.
  void OnClientEvents(std::uint32_t events);
  void OnServerEvents(std::uint32_t events);

  bool finished() const;
  // What each side waits for (epoll events; 0 for nothing), and the server's descriptor (-1
  // while there is none; it changes from one address to the next).
  int client_fd() const { return client_fd_; }
  std::uint32_t ClientInterest() const;
  int server_fd() const { return socket_ ? socket_->fd() : -1; }
  std::uint64_t server_generation() const { return socket_ ? socket_->generation() : 0; }
  std::uint32_t ServerInterest() const;

 private:
  // Bytes on their way to one side, sent from the front.
  struct Outgoing {
    ByteQueue bytes;
    std::size_t sent = 0;

    std::size_t size() const { return bytes.size() - sent; }
    void Sent(std::size_t count);
  };

  struct Readiness {
    bool client;
    bool server;
  };

  void SetUpWith(NodeSocket::Setup setup);
  void Pump(Readiness ready);
  bool Step(Readiness ready);
  bool ReadClient();
  bool ReadServer();
  void WriteServer();
  void WriteClient();

  const int client_fd_;
  const ServerAddress server_;
  const NodeSocket::BeforeClose before_close_;
  FrameWatch watch_;
  std::unique_ptr<NodeSocket> socket_;
  bool ready_ = false;  // set up: the pump runs
  bool failed_ = false;
  Outgoing to_server_;
  Outgoing to_client_;
  bool client_closed_ = false;
  bool server_closed_ = false;
};

}  // namespace veln::rpc::transport::grpc::reply_guard
