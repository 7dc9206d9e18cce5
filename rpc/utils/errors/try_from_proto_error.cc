/*
 * Builds conversion errors and renders them as text. Both factories fill a field violation, and
 * the one for invalid fields also stores its cause; message() then reads only the violation, while
 * debug_string() adds the cause. A nested error's texts are rendered at the moment it is wrapped,
 * so the outer description holds the inner error's whole message.
 */
#include "rpc/utils/errors/try_from_proto_error.h"

#include "common/encoding/debug_escape.h"
#include "rpc/proto/debug_text.h"
#include "rpc/utils/errors/error_reason.h"

namespace veln::rpc::utils {

// The nested error is copied to the heap because TryFromProtoError holds an ErrorCause by value,
// and neither type could contain the other directly. Copies of the cause share that one object.
ErrorCause::ErrorCause(const TryFromProtoError& nested)
    : display_(nested.message()),
      debug_(nested.debug_string()),
      nested_(std::make_shared<const TryFromProtoError>(nested)) {}

ErrorCause ErrorCause::FromMessage(std::string_view message) {
  std::string debug;
  AppendQuotedText(debug, message);
  return ErrorCause(std::string(message), std::move(debug));
}

TryFromProtoError TryFromProtoError::missing(std::string_view field) {
  TryFromProtoError error;
  error.field_violation_.field = std::string(field);
  error.field_violation_.reason = ErrorReasonText(ErrorReason::kFieldMissing);
  return error;
}

TryFromProtoError TryFromProtoError::invalid(std::string_view field, ErrorCause cause) {
  TryFromProtoError error;
  error.field_violation_.field = std::string(field);
  // Must be read before cause is moved into source_ below.
  error.field_violation_.description = cause.message();
  error.field_violation_.reason = ErrorReasonText(ErrorReason::kFieldInvalid);
  error.source_ = std::move(cause);
  return error;
}

std::string TryFromProtoError::message() const {
  std::string text = "error converting from protobuf: field: " + field_violation_.field;
  if (!field_violation_.reason.empty()) text += " reason: " + field_violation_.reason;
  if (!field_violation_.description.empty()) {
    text += " description: " + field_violation_.description;
  }
  return text;
}

std::string TryFromProtoError::debug_string() const {
  std::string text = "TryFromProtoError { field_violation: ";
  proto::AppendDebugText(text, field_violation_);
  text += ", source: ";
  text += source_ ? "Some(" + source_->debug_string() + ")" : "None";
  text += " }";
  return text;
}

}  // namespace veln::rpc::utils
