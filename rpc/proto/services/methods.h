// The methods of the node's four services, package veln.rpc; each is called at "/" + service +
// "/" + method with protobuf bodies.
#pragma once

#include <string_view>

#include "rpc/proto/services/proto_codec.h"
#include "rpc/proto/veln/request.h"
#include "rpc/proto/veln/response.h"

namespace veln::rpc::proto::services {

// Ties each node method to its service, its name and its request and reply messages at compile
// time. A stub passes one of these constants to NodeStub, which takes the message types from the
// constant's type. The compiler does not check the strings, so a wrong service or method name
// still builds.
inline constexpr std::string_view kLedgerService = "veln.rpc.LedgerService";
inline constexpr std::string_view kStateService = "veln.rpc.StateService";
inline constexpr std::string_view kSubscriptionService = "veln.rpc.SubscriptionService";
inline constexpr std::string_view kTransactionExecutionService =
    "veln.rpc.TransactionExecutionService";

// The first message type is the request, which ProtoCodec encodes; the second is the reply, which
// it decodes.
inline constexpr NodeMethod<veln::GetServiceInfoRequest, veln::GetServiceInfoResponse>
    kGetServiceInfo{kLedgerService, "GetServiceInfo"};
inline constexpr NodeMethod<veln::GetObjectRequest, veln::GetObjectResponse> kGetObject{
    kLedgerService, "GetObject"};
inline constexpr NodeMethod<veln::GetTransactionRequest, veln::GetTransactionResponse>
    kGetTransaction{kLedgerService, "GetTransaction"};
inline constexpr NodeMethod<veln::GetCheckpointRequest, veln::GetCheckpointResponse>
    kGetCheckpoint{kLedgerService, "GetCheckpoint"};
inline constexpr NodeMethod<veln::GetEpochRequest, veln::GetEpochResponse> kGetEpoch{
    kLedgerService, "GetEpoch"};

// With the state service's name in front, GetBalance is called at
// "/veln.rpc.StateService/GetBalance".
inline constexpr NodeMethod<veln::GetBalanceRequest, veln::GetBalanceResponse> kGetBalance{
    kStateService, "GetBalance"};
inline constexpr NodeMethod<veln::ListTargetsRequest, veln::ListTargetsResponse> kListTargets{
    kStateService, "ListTargets"};
inline constexpr NodeMethod<veln::ListOwnedObjectsRequest, veln::ListOwnedObjectsResponse>
    kListOwnedObjects{kStateService, "ListOwnedObjects"};

// Nothing in the constant marks a call as unary or streaming: a stub decides that by passing it to
// NodeStub::Unary or NodeStub::ServerStream.
inline constexpr NodeMethod<veln::SubscribeCheckpointsRequest, veln::SubscribeCheckpointsResponse>
    kSubscribeCheckpoints{kSubscriptionService, "SubscribeCheckpoints"};

inline constexpr NodeMethod<veln::ExecuteTransactionRequest, veln::ExecuteTransactionResponse>
    kExecuteTransaction{kTransactionExecutionService, "ExecuteTransaction"};
inline constexpr NodeMethod<veln::SimulateTransactionRequest, veln::SimulateTransactionResponse>
    kSimulateTransaction{kTransactionExecutionService, "SimulateTransaction"};

}  // namespace veln::rpc::proto::services
