/*
 * Hands the checkpoint subscription request to ServerStream and returns its awaitable unchanged,
 * for the caller to await.
 */
#include "rpc/proto/services/subscription_service.h"

namespace veln::rpc::proto::services {

boost::asio::awaitable<Result<CheckpointStream, CallStatus>>
SubscriptionServiceClient::subscribe_checkpoints(
    Request<veln::SubscribeCheckpointsRequest> request) {
  return ServerStream(kSubscribeCheckpoints, std::move(request));
}

}  // namespace veln::rpc::proto::services
