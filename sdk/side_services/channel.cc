#include "sdk/side_services/channel.h"

#include <utility>

#include "rpc/transport/grpc/channel.h"

namespace veln::sdk::side_services {

boost::asio::awaitable<
    Result<std::shared_ptr<rpc::transport::Transport>, rpc::transport::TransportError>>
ConnectServiceChannel(std::string url) {
  auto channel = rpc::transport::grpc::OpenChannel(url, rpc::transport::grpc::ChannelOptions{});
  if (!channel.ok()) co_return Err(std::move(channel).error());
  std::shared_ptr<rpc::transport::Transport> transport = std::move(channel).value();
  Status<rpc::transport::TransportError> connected = co_await transport->Connect(std::nullopt);
  if (!connected.ok()) co_return Err(std::move(connected).error());
  co_return transport;
}

}  // namespace veln::sdk::side_services
