/*
 * Each method of StateServiceClient passes its request to Unary with the constant of one remote
 * method and returns that call's result, so constant, request type and response type must belong
 * together.
 */
#include "rpc/proto/services/state_service.h"

namespace veln::rpc::proto::services {

UnaryResult<veln::GetBalanceResponse> StateServiceClient::get_balance(
    Request<veln::GetBalanceRequest> request) {
  return Unary(kGetBalance, std::move(request));
}

UnaryResult<veln::ListTargetsResponse> StateServiceClient::list_targets(
    Request<veln::ListTargetsRequest> request) {
  return Unary(kListTargets, std::move(request));
}

UnaryResult<veln::ListOwnedObjectsResponse> StateServiceClient::list_owned_objects(
    Request<veln::ListOwnedObjectsRequest> request) {
  return Unary(kListOwnedObjects, std::move(request));
}

}  // namespace veln::rpc::proto::services
