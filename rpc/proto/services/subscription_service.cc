#include "rpc/proto/services/subscription_service.h"

#include "rpc/proto/services/methods.h"

namespace veln::rpc::proto::services {

boost::asio::awaitable<Result<CheckpointStream, CallStatus>>
SubscriptionServiceClient::subscribe_checkpoints(
    Request<veln::SubscribeCheckpointsRequest> request) {
  return ServerStreamCall<veln::SubscribeCheckpointsResponse>(*transport_, kSubscribeCheckpoints,
                                                               std::move(request), settings_);
}

}  // namespace veln::rpc::proto::services
