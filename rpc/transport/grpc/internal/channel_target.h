// Where a channel connects and whether it speaks TLS, from its URL or its bare authority
// ("host:port", "[v6]:port": plain text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "rpc/transport/transport_error.h"

namespace veln::rpc::transport::grpc::internal {

struct ChannelTarget {
  std::string host;  // as a URL writes it: an IPv6 address in brackets
  std::uint16_t port = 0;
  bool tls = false;

  // "host:port", the HTTP/2 authority of every call.
  std::string authority() const { return host + ":" + std::to_string(port); }
  // The host to resolve or to find in the server's certificate: without brackets.
  std::string bare_host() const;
};

Result<ChannelTarget, TransportError> TargetFor(std::string_view url);

}  // namespace veln::rpc::transport::grpc::internal
