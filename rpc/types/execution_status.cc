#include "rpc/types/execution_status.h"

#include "rpc/types/required.h"

namespace veln::rpc::types::execution_status {
namespace {

using utils::TryFromProtoError;
using Message = proto::veln::ExecutionStatus;

// A status whose success flag and error disagree is reported on the status as a whole, under
// the message's name.
constexpr std::string_view kStatusField = Message::kName;

}  // namespace

Result<ExecutionStatus, TryFromProtoError> ExecutionStatus::try_from(const Message& message) {
  VELN_TRY(bool success, Required<&Message::success>(message));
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
