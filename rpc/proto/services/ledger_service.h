// LedgerServiceClient: the stub of one service of the full node
// (rpc/proto/services/node_stub.h). The full node's ledger: its description, objects,
// transactions, checkpoints and epochs.
#pragma once

#include "rpc/proto/services/node_stub.h"

namespace veln::rpc::proto::services {

class LedgerServiceClient : public NodeStub {
 public:
  using NodeStub::NodeStub;

  UnaryResult<veln::GetServiceInfoResponse> get_service_info(
      Request<veln::GetServiceInfoRequest> request);
  UnaryResult<veln::GetObjectResponse> get_object(Request<veln::GetObjectRequest> request);
  UnaryResult<veln::GetTransactionResponse> get_transaction(
      Request<veln::GetTransactionRequest> request);
  UnaryResult<veln::GetCheckpointResponse> get_checkpoint(
      Request<veln::GetCheckpointRequest> request);
  UnaryResult<veln::GetEpochResponse> get_epoch(Request<veln::GetEpochRequest> request);
};

}  // namespace veln::rpc::proto::services
