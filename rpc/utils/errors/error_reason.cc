/*
 * Maps a reason to fixed text; the switch has no default, so kUnknown and unlisted values both end
 * at the last return.
 */
#include "rpc/utils/errors/error_reason.h"

namespace veln::rpc::utils {

std::string ErrorReasonText(ErrorReason reason) {
  switch (reason) {
    case ErrorReason::kFieldInvalid:
      return "FIELD_INVALID";
    case ErrorReason::kFieldMissing:
      return "FIELD_MISSING";
    case ErrorReason::kUnknown:
      break;
  }
  return "ERROR_REASON_UNKNOWN";
}

}  // namespace veln::rpc::utils
