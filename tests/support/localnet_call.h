// One raw unary call to a service of the local test network (its control service, the faucet),
// on a channel of its own: the reply's body, or the status text. For tests that drive the network
// around the client under test.
#pragma once

#include <string>
#include <utility>

#include <boost/asio/io_context.hpp>

#include "common/result.h"
#include "rpc/transport/grpc/channel.h"
#include "tests/support/run.h"

namespace veln::tests {

inline Result<rpc::transport::Bytes, std::string> RawCall(const std::string& url,
                                                          const std::string& path,
                                                          rpc::transport::Bytes body) {
  auto channel = rpc::transport::grpc::OpenChannel(url, {});
  if (!channel.ok()) return Err(std::string(channel.error().message()));
  boost::asio::io_context io;
  auto reply = RunToEnd(io, channel.value()->Unary(path, std::move(body), {}));
  if (!reply.ok()) return Err(reply.error().message);
  return std::move(reply).value().message;
}

}  // namespace veln::tests
