// The one thread that serves every reply guard of the process: it accepts the connections gRPC
// makes to the guards' sockets and carries each to its server (GuardedConnection), all through one
// epoll set. Started on first use; like gRPC and the runtime, it lives as long as the process.
// Only host names are resolved off the thread (a resolver may block), each on a short-lived thread
// of its own. The thread never waits for anything else and never logs (the log sink may wait for
// the Python interpreter, whose holder may be dropping a guard), and nobody waits for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rpc/transport/grpc/reply_guard/guarded_connection.h"
#include "rpc/transport/grpc/reply_guard/node_socket.h"

namespace veln::rpc::transport::grpc::reply_guard {

class GuardLoop {
 public:
  static GuardLoop& Instance();

  // Serves the listening socket `fd` (non-blocking; the loop owns it from now on): each
  // connection from this process goes to `server`. The id names it to RemoveListener.
  std::uint64_t AddListener(int fd, ServerAddress server,
                            std::shared_ptr<const std::atomic<std::size_t>> ceiling);
  // Closes the listener soon (the loop's thread does it); its connections go on.
  void RemoveListener(std::uint64_t id);

 private:
  struct Listener {
    int fd;
    ServerAddress server;
    std::shared_ptr<const std::atomic<std::size_t>> ceiling;
  };
  // A connection with the descriptors and events the epoll set holds for it.
  struct Watched {
    std::unique_ptr<GuardedConnection> connection;
    std::uint64_t server_generation = 0;
    std::uint32_t client_events = 0;
    std::uint32_t server_events = 0;
  };

  GuardLoop();
  void Run();
  void Post(std::function<void()> command);
  void RunCommands();
  void Accept(const Listener& listener);
  void Dispatch(std::uint64_t data, std::uint32_t events);
  void Resolved(std::uint64_t id, std::vector<SocketAddress> addresses);
  // Brings the epoll set in line with what the connection waits for, or ends it.
  void Settle(std::uint64_t id, Watched& watched);
  void Watch(int fd, std::uint64_t data, std::uint32_t& registered, std::uint32_t wanted);
  // Takes `fd` out of the epoll set before it is closed. Closing alone would not when a forked
  // child holds a copy, and the set would then report it for good.
  void Forget(int fd);

  const int epoll_;
  const int wake_;  // an eventfd: commands wait
  std::atomic<std::uint64_t> next_id_{1};

  std::mutex mutex_;
  std::vector<std::function<void()>> commands_;

  // Touched by the loop's thread only.
  std::unordered_map<std::uint64_t, Listener> listeners_;
  std::unordered_map<std::uint64_t, Watched> connections_;
};

}  // namespace veln::rpc::transport::grpc::reply_guard
