/*
 * Opens a transport for a URL and hands it out only once its connection is up.
 */
#include "sdk/side_services/channel.h"

#include <utility>

#include "rpc/transport/grpc/channel.h"

namespace veln::sdk::side_services {

boost::asio::awaitable<
    Result<std::shared_ptr<rpc::transport::Transport>, rpc::transport::TransportError>>
ConnectServiceChannel(std::string url) {
  VELN_CO_TRY(std::shared_ptr<rpc::transport::Transport> transport,
              rpc::transport::grpc::OpenChannel(url, rpc::transport::grpc::ChannelOptions{}));
  // Without this wait, an unreachable service would not show up until the first call.
  VELN_CO_CHECK(co_await transport->Connect(std::nullopt));
  co_return transport;
}

}  // namespace veln::sdk::side_services
