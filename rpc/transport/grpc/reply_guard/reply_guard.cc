#include "rpc/transport/grpc/reply_guard/reply_guard.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

#include "rpc/transport/grpc/reply_guard/connection_pump.h"

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

std::string RandomName() {
  std::random_device random;
  std::string name = "veln-reply-guard-" + std::to_string(getpid()) + "-";
  constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) name += kHex[random() & 0xf];
  return name;
}

// Binds a listening socket to `name` in the abstract namespace (the leading zero byte, then the
// name, with no terminator: gRPC's "unix-abstract:" targets address it the same way).
Result<int, std::string> Listen(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Err(std::string("socket: ") + std::strerror(errno));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0) {
    const std::string error = std::string("listen: ") + std::strerror(errno);
    close(fd);
    return Err(error);
  }
  return fd;
}

// Only this process may use the guard: anyone on the machine can reach an abstract socket.
bool FromThisProcess(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == getpid();
}

}  // namespace

Result<std::unique_ptr<ReplyGuard>, std::string> ReplyGuard::Start(ServerAddress server) {
  const std::string name = RandomName();
  VELN_TRY(const int listener, Listen(name));
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    close(listener);
    return Err(std::string("eventfd: ") + std::strerror(errno));
  }
  return std::unique_ptr<ReplyGuard>(
      new ReplyGuard(listener, wake, "unix-abstract:" + name, std::move(server)));
}

ReplyGuard::ReplyGuard(int listener, int wake, std::string target, ServerAddress server)
    : listener_(listener),
      wake_(wake),
      target_(std::move(target)),
      server_(std::move(server)),
      ceiling_(std::make_shared<std::atomic<std::size_t>>(0)),
      acceptor_([this] { Accept(); }) {}

ReplyGuard::~ReplyGuard() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
  acceptor_.join();
  close(listener_);
  close(wake_);
}

void ReplyGuard::Allow(std::size_t max_reply_bytes) {
  std::size_t current = ceiling_->load(std::memory_order_relaxed);
  while (current < max_reply_bytes &&
         !ceiling_->compare_exchange_weak(current, max_reply_bytes, std::memory_order_relaxed)) {
  }
}

void ReplyGuard::Accept() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) continue;
    if (!FromThisProcess(client)) {
      close(client);
      continue;
    }
    // The connection outlives the guard when gRPC keeps using it, so its thread owns what it needs.
    std::thread(PumpConnection, client, server_, std::shared_ptr<const std::atomic<std::size_t>>(ceiling_))
        .detach();
  }
}

}  // namespace veln::rpc::transport::grpc::reply_guard
