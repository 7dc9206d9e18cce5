// ExecutionStatus: whether the network completed a transaction, and if not, why. Its debug text
// ("Success" or "Failure { error: ... }") is what a failed sign-and-execute reports to the user.
#pragma once

#include "types/effects/execution_failure_status.h"
#include "types/record/declare.h"

namespace veln::types {

using ExecutionSuccess = record::UnitKind<"Success">;
using ExecutionFailure = record::OneFieldKind<"Failure", "error", ExecutionFailureStatus>;

struct ExecutionStatus : record::Enum<"ExecutionStatus", ExecutionSuccess, ExecutionFailure> {
  using Enum::Enum;
};

}  // namespace veln::types
