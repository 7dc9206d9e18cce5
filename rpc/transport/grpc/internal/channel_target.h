// Where a channel connects and whether it speaks TLS, from its URL or its bare authority
// ("host:port", "[v6]:port": plain text).
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "rpc/transport/transport_error.h"

namespace veln::rpc::transport::grpc::internal {

struct ChannelTarget {
  std::string address;  // gRPC target, "dns:///host:port"
  bool tls = false;
};

Result<ChannelTarget, TransportError> TargetFor(std::string_view url);

}  // namespace veln::rpc::transport::grpc::internal
