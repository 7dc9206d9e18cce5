/*
 * Connects through the shared ConnectClient helper and sends the gas request as a unary RPC.
 */
#include "sdk/side_services/faucet_client.h"

#include "sdk/side_services/channel.h"
#include "sdk/side_services/methods.h"

namespace veln::sdk::faucet {

boost::asio::awaitable<Result<FaucetClient, rpc::transport::TransportError>> FaucetClient::connect(
    std::string url) {
  co_return co_await side_services::ConnectClient<FaucetClient>(std::move(url));
}

boost::asio::awaitable<Result<rpc::call::Response<GasResponse>, rpc::transport::CallStatus>>
FaucetClient::request_gas(GasRequest request) {
  // Held by the coroutine itself, so the transport outlives the suspended call.
  std::shared_ptr<rpc::transport::Transport> channel = channel_;
  // UnaryCall rather than UnaryMessage, because the caller gets the response metadata along with
  // the message.
  co_return co_await rpc::call::UnaryCall(*channel, side_services::kRequestGas, std::move(request));
}

}  // namespace veln::sdk::faucet
