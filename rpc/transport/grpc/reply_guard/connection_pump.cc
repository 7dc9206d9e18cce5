#include "rpc/transport/grpc/reply_guard/connection_pump.h"

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "rpc/transport/grpc/reply_guard/frame_watch.h"
#include "runtime/log.h"

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

// Above this many bytes waiting for one side, the pump stops reading from the other.
constexpr std::size_t kQueueLimit = 1 << 20;
constexpr std::size_t kReadChunk = 64 * 1024;

// Bytes on their way to one side; sent from the front.
struct Outgoing {
  ByteQueue bytes;
  std::size_t sent = 0;

  std::size_t size() const { return bytes.size() - sent; }
  std::span<const std::uint8_t> front() const { return std::span(bytes).subspan(sent); }
  void Sent(std::size_t count) {
    sent += count;
    if (sent == bytes.size()) {
      bytes.clear();
      sent = 0;
    }
  }
};

class Pump {
 public:
  Pump(int client_fd, NodeSocket& server, std::shared_ptr<const std::atomic<std::size_t>> ceiling)
      : client_fd_(client_fd), server_(server), watch_(std::move(ceiling)) {}

  void Run() {
    Readiness ready{true, true};
    for (;;) {
      const bool more = Step(ready);
      if (Finished()) return;
      if (more) {
        ready = {true, true};
      } else if (std::optional<Readiness> woken = Wait()) {
        ready = *woken;
      } else {
        return;
      }
    }
  }

 private:
  struct Readiness {
    bool client;
    bool server;
  };

  // Reads from the sides that are ready and writes what waits; whether a read may have left more
  // to read (it filled the whole chunk), so that the next step should not wait.
  bool Step(Readiness ready) {
    bool more = false;
    if (ready.client && !client_closed_ && to_server_.size() < kQueueLimit) more |= ReadClient();
    if (to_server_.size() > 0 && !server_closed_) WriteServer();
    if (ready.server && !server_closed_ && to_client_.size() < kQueueLimit) more |= ReadServer();
    if (to_client_.size() > 0 && !client_closed_) WriteClient();
    return more;
  }

  bool ReadClient() {
    const ssize_t read = recv(client_fd_, chunk_.data(), chunk_.size(), 0);
    if (read < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (read <= 0) {
      client_closed_ = true;
      return false;
    }
    watch_.FromClient(std::span(chunk_).first(static_cast<std::size_t>(read)), to_server_.bytes);
    return static_cast<std::size_t>(read) == chunk_.size();
  }

  bool ReadServer() {
    const IoOutcome outcome = server_.Read(chunk_);
    if (outcome.state == IoOutcome::State::kBlocked) return false;
    if (outcome.state == IoOutcome::State::kClosed) {
      server_closed_ = true;
      return false;
    }
    watch_.FromServer(std::span(chunk_).first(outcome.bytes), to_client_.bytes, to_server_.bytes);
    return outcome.bytes == chunk_.size() || server_.HasBuffered();
  }

  void WriteServer() {
    const IoOutcome outcome = server_.Write(to_server_.front());
    if (outcome.state == IoOutcome::State::kClosed) server_closed_ = true;
    if (outcome.state == IoOutcome::State::kMoved) to_server_.Sent(outcome.bytes);
  }

  void WriteClient() {
    const std::span<const std::uint8_t> front = to_client_.front();
    const ssize_t written = send(client_fd_, front.data(), front.size(), MSG_NOSIGNAL);
    if (written >= 0) {
      to_client_.Sent(static_cast<std::size_t>(written));
    } else if (errno != EAGAIN && errno != EINTR) {
      client_closed_ = true;
    }
  }

  // Either side closed, and what it still had to hear has been sent (or cannot be).
  bool Finished() const {
    return (client_closed_ && (to_server_.size() == 0 || server_closed_)) ||
           (server_closed_ && (to_client_.size() == 0 || client_closed_));
  }

  // Waits until a side can go on; which ones can, or nothing when polling fails.
  std::optional<Readiness> Wait() {
    short client_events = 0;
    if (!client_closed_ && to_server_.size() < kQueueLimit) client_events |= POLLIN;
    if (!client_closed_ && to_client_.size() > 0) client_events |= POLLOUT;
    const short server_events =
        server_closed_ ? 0
                       : server_.Events(to_client_.size() < kQueueLimit, to_server_.size() > 0);
    pollfd fds[2] = {{client_fd_, client_events, 0}, {server_.fd(), server_events, 0}};
    while (poll(fds, 2, -1) < 0) {
      if (errno != EINTR) return std::nullopt;
    }
    return Readiness{fds[0].revents != 0, fds[1].revents != 0};
  }

  const int client_fd_;
  NodeSocket& server_;
  FrameWatch watch_;
  Outgoing to_server_;
  Outgoing to_client_;
  bool client_closed_ = false;
  bool server_closed_ = false;
  std::array<std::uint8_t, kReadChunk> chunk_{};
};

}  // namespace

void PumpConnection(int client_fd, const ServerAddress& server,
                    std::shared_ptr<const std::atomic<std::size_t>> ceiling) {
  // TLS writes to a server that hung up must fail with EPIPE, not end the process: the signal is
  // blocked in this thread only, and a pending one goes with it.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  Result<std::unique_ptr<NodeSocket>, std::string> socket = NodeSocket::Connect(server, client_fd);
  if (!socket.ok()) {
    runtime::Log(runtime::Level::kDebug, "grpc", [&] {
      return "connection to " + server.host + ":" + std::to_string(server.port) +
             " failed: " + socket.error();
    });
  } else {
    Pump(client_fd, **socket, std::move(ceiling)).Run();
  }
  close(client_fd);
}

}  // namespace veln::rpc::transport::grpc::reply_guard
