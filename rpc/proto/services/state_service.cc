#include "rpc/proto/services/state_service.h"

#include "rpc/proto/services/methods.h"

namespace veln::rpc::proto::services {

boost::asio::awaitable<Result<Response<veln::GetBalanceResponse>, CallStatus>> StateServiceClient::get_balance(
    Request<veln::GetBalanceRequest> request) {
  return UnaryCall<veln::GetBalanceResponse>(*transport_, kGetBalance, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::ListTargetsResponse>, CallStatus>> StateServiceClient::list_targets(
    Request<veln::ListTargetsRequest> request) {
  return UnaryCall<veln::ListTargetsResponse>(*transport_, kListTargets, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::ListOwnedObjectsResponse>, CallStatus>> StateServiceClient::list_owned_objects(
    Request<veln::ListOwnedObjectsRequest> request) {
  return UnaryCall<veln::ListOwnedObjectsResponse>(*transport_, kListOwnedObjects, std::move(request), settings_);
}

}  // namespace veln::rpc::proto::services
