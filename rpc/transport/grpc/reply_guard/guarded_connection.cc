#include "rpc/transport/grpc/reply_guard/guarded_connection.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

// Above this many bytes waiting for one side, the connection stops reading from the other.
constexpr std::size_t kQueueLimit = 1 << 20;
constexpr std::size_t kReadChunk = 64 * 1024;
// Rounds of reading one connection may take before the loop serves the others.
constexpr int kRoundsPerTurn = 8;

// The loop has one thread: one read buffer serves every connection.
std::uint8_t read_chunk[kReadChunk];

}  // namespace

void GuardedConnection::Outgoing::Sent(std::size_t count) {
  sent += count;
  if (sent == bytes.size()) {
    bytes.clear();
    sent = 0;
  }
}

GuardedConnection::GuardedConnection(int client_fd, ServerAddress server,
                                     std::shared_ptr<const std::atomic<std::size_t>> ceiling,
                                     NodeSocket::BeforeClose before_close)
    : client_fd_(client_fd),
      server_(std::move(server)),
      before_close_(std::move(before_close)),
      watch_(std::move(ceiling)) {}

GuardedConnection::~GuardedConnection() {
  socket_.reset();
  before_close_(client_fd_);
  shutdown(client_fd_, SHUT_RDWR);
  close(client_fd_);
}

void GuardedConnection::Resolved(std::vector<SocketAddress> addresses) {
  if (addresses.empty()) {
    failed_ = true;
    return;
  }
  socket_ = std::make_unique<NodeSocket>(std::move(addresses), server_, before_close_);
  SetUpWith(socket_->Start());
}

void GuardedConnection::SetUpWith(NodeSocket::Setup setup) {
  switch (setup) {
    case NodeSocket::Setup::kPending: return;
    case NodeSocket::Setup::kFailed:
      failed_ = true;
      return;
    case NodeSocket::Setup::kReady:
      ready_ = true;
      Pump({true, true});  // gRPC's preface waits already
  }
}

void GuardedConnection::OnClientEvents(std::uint32_t events) {
  if (!ready_) {
    // Before the server is reached, gRPC's side is watched for its hang-up alone.
    failed_ = true;
    return;
  }
  if (events & (EPOLLHUP | EPOLLERR)) client_closed_ = true;
  Pump({true, false});
}

void GuardedConnection::OnServerEvents(std::uint32_t events) {
  if (!ready_) return SetUpWith(socket_->Advance());
  if (events & EPOLLERR) server_closed_ = true;
  Pump({false, true});
}

bool GuardedConnection::finished() const {
  if (failed_) return true;
  return (client_closed_ && (to_server_.size() == 0 || server_closed_)) ||
         (server_closed_ && (to_client_.size() == 0 || client_closed_));
}

std::uint32_t GuardedConnection::ClientInterest() const {
  if (!ready_) return EPOLLRDHUP;
  if (client_closed_) return 0;
  std::uint32_t events = 0;
  if (to_server_.size() < kQueueLimit) events |= EPOLLIN;
  if (to_client_.size() > 0) events |= EPOLLOUT;
  return events;
}

std::uint32_t GuardedConnection::ServerInterest() const {
  if (!socket_) return 0;
  if (!ready_) return socket_->SetupEvents();
  if (server_closed_) return 0;
  const bool room = to_client_.size() < kQueueLimit && to_server_.size() < kQueueLimit;
  return socket_->Events(room, to_server_.size() > 0);
}

void GuardedConnection::Pump(Readiness ready) {
  for (int round = 0; round < kRoundsPerTurn && !finished(); ++round) {
    if (!Step(ready)) return;
    ready = {true, true};
  }
}

// Reads from the sides that are ready and writes what waits; whether a read may have left more
// to read (it filled the whole chunk), so that another round should follow.
bool GuardedConnection::Step(Readiness ready) {
  bool more = false;
  if (ready.client && !client_closed_ && to_server_.size() < kQueueLimit) more |= ReadClient();
  if (to_server_.size() > 0 && !server_closed_) WriteServer();
  // The server is read only while both queues have room: what the watch answers it goes to it.
  if (ready.server && !server_closed_ && to_client_.size() < kQueueLimit &&
      to_server_.size() < kQueueLimit) {
    more |= ReadServer();
  }
  if (to_client_.size() > 0 && !client_closed_) WriteClient();
  return more;
}

bool GuardedConnection::ReadClient() {
  const ssize_t read = recv(client_fd_, read_chunk, kReadChunk, 0);
  if (read < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (read <= 0) {
    client_closed_ = true;
    return false;
  }
  watch_.FromClient(std::span(read_chunk, static_cast<std::size_t>(read)), to_server_.bytes);
  return static_cast<std::size_t>(read) == kReadChunk;
}

bool GuardedConnection::ReadServer() {
  const IoOutcome outcome = socket_->Read(std::span(read_chunk, kReadChunk));
  if (outcome.state == IoOutcome::State::kBlocked) return false;
  if (outcome.state == IoOutcome::State::kClosed) {
    server_closed_ = true;
    return false;
  }
  watch_.FromServer(std::span(read_chunk, outcome.bytes), to_client_.bytes, to_server_.bytes);
  return outcome.bytes == kReadChunk || socket_->HasBuffered();
}

void GuardedConnection::WriteServer() {
  const IoOutcome outcome = socket_->Write(std::span(to_server_.bytes).subspan(to_server_.sent));
  if (outcome.state == IoOutcome::State::kClosed) server_closed_ = true;
  if (outcome.state == IoOutcome::State::kMoved) to_server_.Sent(outcome.bytes);
}

void GuardedConnection::WriteClient() {
  const std::span<const std::uint8_t> front = std::span(to_client_.bytes).subspan(to_client_.sent);
  const ssize_t written = send(client_fd_, front.data(), front.size(), MSG_NOSIGNAL);
  if (written >= 0) {
    to_client_.Sent(static_cast<std::size_t>(written));
  } else if (errno != EAGAIN && errno != EINTR) {
    client_closed_ = true;
  }
}

}  // namespace veln::rpc::transport::grpc::reply_guard
