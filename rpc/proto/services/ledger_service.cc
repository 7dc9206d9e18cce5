#include "rpc/proto/services/ledger_service.h"

#include "rpc/proto/services/methods.h"

namespace veln::rpc::proto::services {

boost::asio::awaitable<Result<Response<veln::GetServiceInfoResponse>, CallStatus>> LedgerServiceClient::get_service_info(
    Request<veln::GetServiceInfoRequest> request) {
  return UnaryCall<veln::GetServiceInfoResponse>(*transport_, kGetServiceInfo, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::GetObjectResponse>, CallStatus>> LedgerServiceClient::get_object(
    Request<veln::GetObjectRequest> request) {
  return UnaryCall<veln::GetObjectResponse>(*transport_, kGetObject, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::GetTransactionResponse>, CallStatus>> LedgerServiceClient::get_transaction(
    Request<veln::GetTransactionRequest> request) {
  return UnaryCall<veln::GetTransactionResponse>(*transport_, kGetTransaction, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::GetCheckpointResponse>, CallStatus>> LedgerServiceClient::get_checkpoint(
    Request<veln::GetCheckpointRequest> request) {
  return UnaryCall<veln::GetCheckpointResponse>(*transport_, kGetCheckpoint, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::GetEpochResponse>, CallStatus>> LedgerServiceClient::get_epoch(
    Request<veln::GetEpochRequest> request) {
  return UnaryCall<veln::GetEpochResponse>(*transport_, kGetEpoch, std::move(request), settings_);
}

}  // namespace veln::rpc::proto::services
