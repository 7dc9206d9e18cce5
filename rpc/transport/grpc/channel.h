// gRPC channels to the full node and the side services (faucet, scoring, admin), as transports for
// the service stubs (rpc/transport/transport.h). gRPC itself stays inside the .cc files
// of rpc/transport/grpc/.
//
// A channel is opened from a URL: "https" (in any letter case) gives TLS that trusts only the
// root certificates compiled into the library (runtime/tls/root_certificates.h), never the
// environment or the operating system's store; the certificate must name the URL's host, and the
// server must agree to HTTP/2. Every other
// scheme gives plain-text HTTP/2. The port is the URL's, else 443 for https and 80 otherwise. A
// text without a scheme that is an authority alone ("host:port", "[v6]:port") gives plain-text
// HTTP/2 to it. Opening performs no I/O: the channel connects on its first call (or on Connect)
// and reconnects on a later call after a failure: Connect on a channel whose last connection
// attempt failed makes one fresh attempt at once (gRPC would wait out its reconnect back-off, up
// to two minutes), and only that attempt's failure fails it. No proxy is used.
// A channel dropped while it connects goes once that attempt has ended (ready or failed, within the
// connect time-out): dropped at once, it would leave the connection open for good.
//
// The channel's extra headers are merged into the metadata of every call
// (rpc/transport/metadata.h). Reply messages are limited per call (CallOptions::max_reply_bytes).
// gRPC gathers a message whole before it can be measured, so gRPC connects to the channel's reply
// guard (rpc/transport/grpc/reply_guard/reply_guard.h), which carries the connection to the server,
// does its TLS, and refuses a message whose prefix announces more than any call on the channel
// allows: what a hostile server can make the client hold stays within the largest limit.
// gRPC's own log lines go to the logging facade (runtime/log.h) with the target "grpc".
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "rpc/transport/call_status.h"
#include "rpc/transport/transport.h"
#include "rpc/transport/transport_error.h"

namespace veln::rpc::transport::grpc {

struct ChannelOptions {
  // Interval of HTTP/2 keep-alive pings while calls are open; gRPC's default (none) when absent.
  std::optional<std::chrono::milliseconds> keepalive_interval;
  // Time limit of one connection attempt (TCP, TLS and HTTP/2 set-up); gRPC's default (20 s)
  // when absent.
  std::optional<std::chrono::milliseconds> connect_timeout;
  // Headers added to every call.
  Metadata extra_headers;
};

// The full node's settings: keep-alive pings every 5 s, connection attempts limited to 5 s.
ChannelOptions FullNodeChannelOptions();

// Opens a channel to `url`. Fails with kInvalidUri when the text is neither a URL with a host nor
// an authority.
Result<std::shared_ptr<Transport>, TransportError> OpenChannel(
    std::string_view url, ChannelOptions options);

// The same with TLS trusting `pem_root_certs` (PEM certificates) instead of the compiled-in roots.
Result<std::shared_ptr<Transport>, TransportError>
OpenChannelTrusting(std::string_view url, ChannelOptions options, std::string_view pem_root_certs);

}  // namespace veln::rpc::transport::grpc
