#include "rpc/types/execution_status.h"

#include "rpc/types/required.h"

namespace veln::rpc::types::execution_status {
namespace {

using utils::TryFromProtoError;

// A status whose success flag and error disagree is reported on the status as a whole.
constexpr std::string_view kStatusField = "ExecutionStatus";

}  // namespace

Result<ExecutionStatus, TryFromProtoError> ExecutionStatus::try_from(
    const proto::veln::ExecutionStatus& message) {
  VELN_TRY(bool success, Required(message.success, "success"));
  if (success) {
    if (message.error) {
      return Err(TryFromProtoError::invalid(kStatusField, "error present when success is true"));
    }
    return ExecutionStatus(Success{});
  }
  if (!message.error) {
    return Err(TryFromProtoError::invalid(kStatusField, "error missing when success is false"));
  }
  VELN_TRY(ExecutionError error, ExecutionError::try_from(*message.error));
  return ExecutionStatus(Failure{std::move(error)});
}

}  // namespace veln::rpc::types::execution_status
