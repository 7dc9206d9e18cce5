// SubscriptionServiceClient: the stub of the full node's checkpoint subscription
// (rpc/proto/services/node_stub.h). The stream it returns outlives the stub.
#pragma once

#include "rpc/proto/services/node_stub.h"

namespace veln::rpc::proto::services {

using CheckpointStream = call::ResponseStream<decltype(kSubscribeCheckpoints)::Codec>;

class SubscriptionServiceClient : public NodeStub {
 public:
  using NodeStub::NodeStub;

  // The stream of checkpoints, once the node has sent its response headers.
  boost::asio::awaitable<Result<CheckpointStream, CallStatus>> subscribe_checkpoints(
      Request<veln::SubscribeCheckpointsRequest> request);
};

}  // namespace veln::rpc::proto::services
