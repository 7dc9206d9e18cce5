// TransactionExecutionServiceClient: the stub of one service of the full node
// (rpc/proto/services/node_stub.h). Executing and simulating signed transactions on the full
// node.
#pragma once

#include "rpc/proto/services/node_stub.h"

namespace veln::rpc::proto::services {

class TransactionExecutionServiceClient : public NodeStub {
 public:
  using NodeStub::NodeStub;

  UnaryResult<veln::ExecuteTransactionResponse> execute_transaction(
      Request<veln::ExecuteTransactionRequest> request);
  UnaryResult<veln::SimulateTransactionResponse> simulate_transaction(
      Request<veln::SimulateTransactionRequest> request);
};

}  // namespace veln::rpc::proto::services
