// The guard's connection to the server: TCP, with TLS when the channel's URL asks for it. TLS
// trusts only the roots it is given, checks that the certificate names the URL's host (a name or
// an IP address), sends the host as server name unless it is an address, and requires HTTP/2 by
// application-protocol negotiation. The socket is non-blocking once connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

struct ssl_ctx_st;
struct ssl_st;

namespace veln::rpc::transport::grpc::reply_guard {

// The roots and settings every TLS connection of one channel shares.
class TlsContext {
 public:
  // Fails when `pem_roots` holds no certificate or TLS cannot be set up.
  static Result<std::shared_ptr<const TlsContext>, std::string> Trusting(std::string_view pem_roots);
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
};

// What a read or write on a non-blocking socket came to.
struct IoOutcome {
  enum class State { kMoved, kBlocked, kClosed };
  State state;
  std::size_t bytes = 0;
};

class NodeSocket {
 public:
  // Resolves and connects, then completes the TLS handshake; gives up when `watched_fd` hangs up
  // (gRPC stopped waiting) or the server cannot be reached. The error says why, for logs.
  static Result<std::unique_ptr<NodeSocket>, std::string> Connect(const ServerAddress& address,
                                                                  int watched_fd);
  ~NodeSocket();
  NodeSocket(const NodeSocket&) = delete;
  NodeSocket& operator=(const NodeSocket&) = delete;

  IoOutcome Read(std::span<std::uint8_t> into);
  IoOutcome Write(std::span<const std::uint8_t> bytes);

  int fd() const { return fd_; }
  // Whether TLS holds bytes already read from the socket, which polling the socket cannot see.
  bool HasBuffered() const;
  // The poll events that let a blocked read or write go on (TLS may need the other direction).
  short Events(bool want_read, bool want_write) const;

 private:
  NodeSocket(int fd, ssl_st* tls) : fd_(fd), tls_(tls) {}
  IoOutcome TlsOutcome(int result, bool& blocked_on_write);

  int fd_;
  ssl_st* tls_;
  bool read_blocked_on_write_ = false;
  bool write_blocked_on_write_ = true;
};

}  // namespace veln::rpc::transport::grpc::reply_guard
