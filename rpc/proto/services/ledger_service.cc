/*
 * Each method pairs its request with the matching constant from methods.h and hands both to
 * NodeStub::Unary. The constant's type fixes the request and reply messages, so the methods hold
 * no logic of their own.
 */
#include "rpc/proto/services/ledger_service.h"

namespace veln::rpc::proto::services {

UnaryResult<veln::GetServiceInfoResponse> LedgerServiceClient::get_service_info(
    Request<veln::GetServiceInfoRequest> request) {
  // The call gets the transport by reference, not a share of its ownership, which is why the stub
  // must outlive it.
  return Unary(kGetServiceInfo, std::move(request));
}

UnaryResult<veln::GetObjectResponse> LedgerServiceClient::get_object(
    Request<veln::GetObjectRequest> request) {
  return Unary(kGetObject, std::move(request));
}

UnaryResult<veln::GetTransactionResponse> LedgerServiceClient::get_transaction(
    Request<veln::GetTransactionRequest> request) {
  return Unary(kGetTransaction, std::move(request));
}

UnaryResult<veln::GetCheckpointResponse> LedgerServiceClient::get_checkpoint(
    Request<veln::GetCheckpointRequest> request) {
  return Unary(kGetCheckpoint, std::move(request));
}

UnaryResult<veln::GetEpochResponse> LedgerServiceClient::get_epoch(
    Request<veln::GetEpochRequest> request) {
  return Unary(kGetEpoch, std::move(request));
}

}  // namespace veln::rpc::proto::services
