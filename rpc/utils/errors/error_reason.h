// ErrorReason: the reason code a conversion error gives for the field it names. Its texts are the
// reason strings of the google.rpc field violation the error carries.
#pragma once

#include <cstdint>
#include <string>

namespace veln::rpc::utils {

enum class ErrorReason : std::int32_t {
  kUnknown = 0,
  kFieldInvalid = 1,
  kFieldMissing = 2,
};

// "ERROR_REASON_UNKNOWN", "FIELD_INVALID" or "FIELD_MISSING"; any other value reads as unknown.
std::string ErrorReasonText(ErrorReason reason);

}  // namespace veln::rpc::utils
