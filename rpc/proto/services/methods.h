// The methods of the node's four services, package veln.rpc; each is called at "/" + service +
// "/" + method.
#pragma once

#include "rpc/proto/services/call.h"

namespace veln::rpc::proto::services {

inline constexpr std::string_view kLedgerService = "veln.rpc.LedgerService";
inline constexpr std::string_view kStateService = "veln.rpc.StateService";
inline constexpr std::string_view kSubscriptionService = "veln.rpc.SubscriptionService";
inline constexpr std::string_view kTransactionExecutionService =
    "veln.rpc.TransactionExecutionService";

inline constexpr MethodId kGetServiceInfo{kLedgerService, "GetServiceInfo"};
inline constexpr MethodId kGetObject{kLedgerService, "GetObject"};
inline constexpr MethodId kGetTransaction{kLedgerService, "GetTransaction"};
inline constexpr MethodId kGetCheckpoint{kLedgerService, "GetCheckpoint"};
inline constexpr MethodId kGetEpoch{kLedgerService, "GetEpoch"};

inline constexpr MethodId kGetBalance{kStateService, "GetBalance"};
inline constexpr MethodId kListTargets{kStateService, "ListTargets"};
inline constexpr MethodId kListOwnedObjects{kStateService, "ListOwnedObjects"};

inline constexpr MethodId kSubscribeCheckpoints{kSubscriptionService, "SubscribeCheckpoints"};

inline constexpr MethodId kExecuteTransaction{kTransactionExecutionService, "ExecuteTransaction"};
inline constexpr MethodId kSimulateTransaction{kTransactionExecutionService,
                                               "SimulateTransaction"};

}  // namespace veln::rpc::proto::services
