/*
 * Connects through the shared ConnectClient helper and sends the epoch call as a unary RPC that
 * yields just the decoded message.
 */
#include "sdk/side_services/admin_client.h"

#include "sdk/side_services/channel.h"
#include "sdk/side_services/methods.h"

namespace veln::sdk::admin {

boost::asio::awaitable<Result<AdminClient, rpc::transport::TransportError>> AdminClient::connect(
    std::string url) {
  co_return co_await side_services::ConnectClient<AdminClient>(std::move(url));
}

boost::asio::awaitable<Result<AdvanceEpochResponse, rpc::transport::CallStatus>>
AdminClient::advance_epoch(AdvanceEpochRequest request) {
  // The coroutine's own reference keeps the transport alive until the reply, whatever happens to
  // channel_ meanwhile.
  std::shared_ptr<rpc::transport::Transport> channel = channel_;
  co_return co_await rpc::call::UnaryMessage(*channel, side_services::kAdvanceEpoch, std::move(request));
}

}  // namespace veln::sdk::admin
