// SubscriptionServiceClient: the stub of the full node's checkpoint subscription. A node client
// builds one per subscription over its shared transport; the stream it returns outlives the stub.
#pragma once

#include <memory>

#include "rpc/proto/services/call.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"

namespace veln::rpc::proto::services {

using CheckpointStream = ResponseStream<veln::SubscribeCheckpointsResponse>;

class SubscriptionServiceClient {
 public:
  explicit SubscriptionServiceClient(std::shared_ptr<transport::Transport> transport,
                                     StubSettings settings = {})
      : transport_(std::move(transport)), settings_(settings) {}

  // The stream of checkpoints, once the node has sent its response headers.
  boost::asio::awaitable<Result<CheckpointStream, CallStatus>> subscribe_checkpoints(
      Request<veln::SubscribeCheckpointsRequest> request);

 private:
  std::shared_ptr<transport::Transport> transport_;
  StubSettings settings_;
};

}  // namespace veln::rpc::proto::services
