// LedgerServiceClient: the stub of one service of the full node. The full node's ledger: its description, objects, transactions, checkpoints and epochs.
// A node client builds one per call over its shared transport and drops it afterwards; each
// operation makes exactly one unary call (rpc/proto/services/call.h).
#pragma once

#include <memory>

#include "rpc/proto/services/call.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"

namespace veln::rpc::proto::services {

class LedgerServiceClient {
 public:
  explicit LedgerServiceClient(std::shared_ptr<transport::Transport> transport, StubSettings settings = {})
      : transport_(std::move(transport)), settings_(settings) {}

  boost::asio::awaitable<Result<Response<veln::GetServiceInfoResponse>, CallStatus>> get_service_info(
      Request<veln::GetServiceInfoRequest> request);
  boost::asio::awaitable<Result<Response<veln::GetObjectResponse>, CallStatus>> get_object(
      Request<veln::GetObjectRequest> request);
  boost::asio::awaitable<Result<Response<veln::GetTransactionResponse>, CallStatus>> get_transaction(
      Request<veln::GetTransactionRequest> request);
  boost::asio::awaitable<Result<Response<veln::GetCheckpointResponse>, CallStatus>> get_checkpoint(
      Request<veln::GetCheckpointRequest> request);
  boost::asio::awaitable<Result<Response<veln::GetEpochResponse>, CallStatus>> get_epoch(
      Request<veln::GetEpochRequest> request);
 private:
  std::shared_ptr<transport::Transport> transport_;
  StubSettings settings_;
};

}  // namespace veln::rpc::proto::services
