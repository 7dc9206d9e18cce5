// TransactionExecutionServiceClient: the stub of one service of the full node. Executing and simulating signed transactions on the full node.
// A node client builds one per call over its shared transport and drops it afterwards; each
// operation makes exactly one unary call (rpc/proto/services/call.h).
#pragma once

#include <memory>

#include "rpc/proto/services/call.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"

namespace veln::rpc::proto::services {

class TransactionExecutionServiceClient {
 public:
  explicit TransactionExecutionServiceClient(std::shared_ptr<transport::Transport> transport, StubSettings settings = {})
      : transport_(std::move(transport)), settings_(settings) {}

  boost::asio::awaitable<Result<Response<veln::ExecuteTransactionResponse>, CallStatus>> execute_transaction(
      Request<veln::ExecuteTransactionRequest> request);
  boost::asio::awaitable<Result<Response<veln::SimulateTransactionResponse>, CallStatus>> simulate_transaction(
      Request<veln::SimulateTransactionRequest> request);
 private:
  std::shared_ptr<transport::Transport> transport_;
  StubSettings settings_;
};

}  // namespace veln::rpc::proto::services
