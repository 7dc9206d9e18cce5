// The guard's connection to the server: TCP, with TLS when the channel's URL asks for it, all
// non-blocking, set up step by step as the socket becomes ready. TLS trusts only the roots it is
// given, checks that the certificate names the URL's host (a name or an IP address), sends the
// host as server name unless it is an address, and requires HTTP/2 by application-protocol
// negotiation.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ssl_ctx_st;
struct ssl_st;

namespace veln::rpc::transport::grpc::reply_guard {

// The roots and settings every TLS connection of one channel shares.
class TlsContext {
 public:
  // Null when `pem_roots` holds no certificate or TLS cannot be set up.
  static std::shared_ptr<const TlsContext> Trusting(std::string_view pem_roots);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  ssl_ctx_st* get() const { return context_; }

 private:
  explicit TlsContext(ssl_ctx_st* context) : context_(context) {}
  ssl_ctx_st* context_;
};

struct ServerAddress {
  std::string host;  // a name, or an IP address (without brackets)
  std::uint16_t port;
  std::shared_ptr<const TlsContext> tls;  // none for plain text

  // Whether the host is an IP address, which needs no resolver.
  bool numeric() const;
};

struct SocketAddress {
  sockaddr_storage storage;
  socklen_t length;
};

// The server's addresses in the resolver's order, none when it cannot be resolved; it may block
// (run it off the guard's thread unless the host is numeric).
std::vector<SocketAddress> Resolve(const ServerAddress& server);

// What a read or write on the non-blocking socket came to.
struct IoOutcome {
  enum class State { kMoved, kBlocked, kClosed };
  State state;
  std::size_t bytes = 0;
};

class NodeSocket {
 public:
  enum class Setup { kPending, kReady, kFailed };

  // Called with a descriptor just before it is closed (the guard loop takes it out of its epoll
  // set: a forked child's copy would keep it there otherwise).
  using BeforeClose = std::function<void(int fd)>;

  NodeSocket(std::vector<SocketAddress> addresses, ServerAddress server, BeforeClose before_close);
  ~NodeSocket();
  NodeSocket(const NodeSocket&) = delete;
  NodeSocket& operator=(const NodeSocket&) = delete;

  // Starts connecting to the first address.
  Setup Start();
  // Goes on with the set-up (the connect, the next address after a failed one, then the TLS
  // handshake) once the socket is ready for SetupEvents().
  Setup Advance();
  // What the set-up waits for (EPOLLIN, EPOLLOUT); the descriptor changes from one address to the
  // next, and each new one has a new generation (a number may be reused).
  std::uint32_t SetupEvents() const { return setup_events_; }
  int fd() const { return fd_; }
  std::uint64_t generation() const { return generation_; }

  IoOutcome Read(std::span<std::uint8_t> into);
  IoOutcome Write(std::span<const std::uint8_t> bytes);
  // The epoll events that let a blocked read or write go on (TLS may need the other direction).
  std::uint32_t Events(bool want_read, bool want_write) const;
  // Whether TLS holds bytes already read from the socket, which polling the socket cannot see.
  bool HasBuffered() const;

 private:
  enum class Stage { kConnecting, kHandshaking, kReady };

  Setup ConnectNext();
  Setup FinishConnect();
  Setup Handshake();
  Setup Fail();
  void CloseSocket();
  IoOutcome TlsOutcome(int result, bool& blocked_on_write);

  const std::vector<SocketAddress> addresses_;
  const ServerAddress server_;
  const BeforeClose before_close_;
  std::uint64_t generation_ = 0;
  bool broken_ = false;  // a TLS call failed for good: no close alert
  std::size_t next_address_ = 0;
  Stage stage_ = Stage::kConnecting;
  std::uint32_t setup_events_ = 0;
  int fd_ = -1;
  ssl_st* tls_ = nullptr;
  // Which readiness lets the next read or write go on (TLS may need the other direction).
  bool read_blocked_on_write_ = false;
  bool write_blocked_on_write_ = true;
};

}  // namespace veln::rpc::transport::grpc::reply_guard
