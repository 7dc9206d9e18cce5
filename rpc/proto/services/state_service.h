// StateServiceClient: the stub of one service of the full node. The full node's live state: balances, targets and the objects an address owns.
// A node client builds one per call over its shared transport and drops it afterwards; each
// operation makes exactly one unary call (rpc/proto/services/call.h).
#pragma once

#include <memory>

#include "rpc/proto/services/call.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"

namespace veln::rpc::proto::services {

class StateServiceClient {
 public:
  explicit StateServiceClient(std::shared_ptr<transport::Transport> transport, StubSettings settings = {})
      : transport_(std::move(transport)), settings_(settings) {}

  boost::asio::awaitable<Result<Response<veln::GetBalanceResponse>, CallStatus>> get_balance(
      Request<veln::GetBalanceRequest> request);
  boost::asio::awaitable<Result<Response<veln::ListTargetsResponse>, CallStatus>> list_targets(
      Request<veln::ListTargetsRequest> request);
  boost::asio::awaitable<Result<Response<veln::ListOwnedObjectsResponse>, CallStatus>> list_owned_objects(
      Request<veln::ListOwnedObjectsRequest> request);
 private:
  std::shared_ptr<transport::Transport> transport_;
  StubSettings settings_;
};

}  // namespace veln::rpc::proto::services
