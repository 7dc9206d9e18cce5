/*
 * Opens the local end of a channel's guard: Start binds an abstract Unix socket under a fresh
 * random name, hands it to the process's GuardLoop and keeps the returned id, by which the
 * destructor removes the listener. The ceiling is an atomic shared with the loop, so Allow raises
 * it without a call into the loop.
 */
#include "rpc/transport/grpc/reply_guard/reply_guard.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

#include "rpc/transport/grpc/reply_guard/guard_loop.h"

namespace veln::rpc::transport::grpc::reply_guard {

namespace {

// At most 60 bytes: 17 of prefix, up to 10 digits of process id, a dash and 32 hex digits. Listen
// relies on the name fitting the 107 bytes that sun_path has after its leading zero.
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
  // Every byte within the length belongs to an abstract name, so counting the zero padding would
  // bind a different name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 64) != 0) {
    // Built before close, which may overwrite errno.
    const std::string error = std::string("listen: ") + std::strerror(errno);
    close(fd);
    return Err(error);
  }
  return fd;
}

}  // namespace

Result<std::unique_ptr<ReplyGuard>, std::string> ReplyGuard::Start(ServerAddress server) {
  const std::string name = RandomName();
  VELN_TRY(const int listener, Listen(name));
  auto ceiling = std::make_shared<std::atomic<std::size_t>>(0);
  const std::uint64_t id = GuardLoop::Instance().AddListener(listener, std::move(server), ceiling);
  return std::unique_ptr<ReplyGuard>(new ReplyGuard("unix-abstract:" + name, std::move(ceiling), id));
}

ReplyGuard::~ReplyGuard() { GuardLoop::Instance().RemoveListener(listener_); }

void ReplyGuard::Allow(std::size_t max_reply_bytes) {
  std::size_t current = ceiling_->load(std::memory_order_relaxed);
  // Only ever raises the ceiling: after 16 MiB, a call with 4 MiB changes nothing. A failed
  // exchange reloads `current`, so a larger value set by another thread ends the loop.
  while (current < max_reply_bytes &&
         !ceiling_->compare_exchange_weak(current, max_reply_bytes, std::memory_order_relaxed)) {
  }
}

}  // namespace veln::rpc::transport::grpc::reply_guard
