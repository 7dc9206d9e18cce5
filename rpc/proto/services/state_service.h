// StateServiceClient: the stub of one service of the full node (rpc/proto/services/node_stub.h).
// The full node's live state: balances, targets and the objects an address owns.
#pragma once

#include "rpc/proto/services/node_stub.h"

namespace veln::rpc::proto::services {

class StateServiceClient : public NodeStub {
 public:
  using NodeStub::NodeStub;

  UnaryResult<veln::GetBalanceResponse> get_balance(Request<veln::GetBalanceRequest> request);
  UnaryResult<veln::ListTargetsResponse> list_targets(Request<veln::ListTargetsRequest> request);
  UnaryResult<veln::ListOwnedObjectsResponse> list_owned_objects(
      Request<veln::ListOwnedObjectsRequest> request);
};

}  // namespace veln::rpc::proto::services
