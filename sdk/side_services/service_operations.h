// The SDK's scoring and admin operations over the client slots of an SDK client. An empty slot
// fails with the error "Service not configured: {}" naming the missing URL, without any
// connection; a failed call fails with "gRPC error: {}" holding the status in the scoring and
// admin text form (rpc::transport::ServiceStatusText). Nothing is retried.
#pragma once

#include <cstdint>

#include "common/result.h"
#include "runtime/task.h"
#include "sdk/error/error.h"
#include "sdk/side_services/admin_client.h"
#include "sdk/side_services/guarded_client.h"
#include "sdk/side_services/scoring_client.h"

namespace veln::sdk::side_services {

// The whole ScoreResponse.
runtime::Task<Result<scoring::ScoreResponse, error::Error>> Score(
    ClientSlot<scoring::ScoringClient> slot, scoring::ScoreRequest request);

// The service's `healthy` flag.
runtime::Task<Result<bool, error::Error>> ScoringHealth(ClientSlot<scoring::ScoringClient> slot);

// The epoch the network is in after the advance.
runtime::Task<Result<std::uint64_t, error::Error>> AdvanceEpoch(ClientSlot<admin::AdminClient> slot);

}  // namespace veln::sdk::side_services
