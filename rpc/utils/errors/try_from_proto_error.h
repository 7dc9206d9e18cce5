// TryFromProtoError: the error of every conversion from a node message into a value type or a
// domain record. It names exactly one field, the first found missing or invalid, as a google.rpc
// field violation, and keeps the error that made the field invalid as its cause.
//
//   TryFromProtoError::missing("epoch").message()
//     == "error converting from protobuf: field: epoch reason: FIELD_MISSING"
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rpc/proto/google_rpc.h"

namespace veln::rpc::utils {

class TryFromProtoError;

// The error that made a field invalid, kept as its display text and its debug form. When the cause
// is itself a conversion error, that error is kept too, so callers can walk the chain of causes.
class ErrorCause {
 public:
  ErrorCause(std::string display, std::string debug)
      : display_(std::move(display)), debug_(std::move(debug)) {}
  explicit ErrorCause(const TryFromProtoError& nested);

  // A cause that is only a message: its display text is the message, its debug form the message
  // in double quotes.
  static ErrorCause FromMessage(std::string_view message);

  const std::string& message() const { return display_; }
  const std::string& debug_string() const { return debug_; }
  // The cause as a conversion error, or null when it is another kind of error.
  const TryFromProtoError* nested() const { return nested_.get(); }

 private:
  std::string display_;
  std::string debug_;
  std::shared_ptr<const TryFromProtoError> nested_;
};

class TryFromProtoError {
 public:
  // The field is absent: no description, reason "FIELD_MISSING", no cause.
  static TryFromProtoError missing(std::string_view field);
  // The field is present but unusable: the description is the cause's display text, the reason
  // "FIELD_INVALID".
  static TryFromProtoError invalid(std::string_view field, ErrorCause cause);
  static TryFromProtoError invalid(std::string_view field, const TryFromProtoError& nested) {
    return invalid(field, ErrorCause(nested));
  }
  // A cause given as a fixed message.
  static TryFromProtoError invalid(std::string_view field, std::string_view message) {
    return invalid(field, ErrorCause::FromMessage(message));
  }
  // Any error value with a display text (`message()`); its debug form is its `debug_string()`
  // where it has one, else its text quoted.
  template <class E>
    requires requires(const E& e) { { e.message() } -> std::convertible_to<std::string>; }
  static TryFromProtoError invalid(std::string_view field, const E& error) {
    if constexpr (requires { { error.debug_string() } -> std::convertible_to<std::string>; }) {
      return invalid(field, ErrorCause(std::string(error.message()), error.debug_string()));
    } else {
      return invalid(field, ErrorCause::FromMessage(std::string(error.message())));
    }
  }

  const proto::google_rpc::bad_request::FieldViolation& field_violation() const {
    return field_violation_;
  }
  // The error that made the field invalid; absent for a missing field.
  const std::optional<ErrorCause>& source() const { return source_; }

  // "error converting from protobuf: field: {field}", then " reason: {reason}" when the reason is
  // not empty, then " description: {description}" when the description is not empty.
  std::string message() const;
  // The same text, under the name the conversions' callers already use.
  std::string to_string() const { return message(); }
  // `TryFromProtoError { field_violation: FieldViolation { ... }, source: None | Some(...) }`.
  std::string debug_string() const;

  bool operator==(const TryFromProtoError& other) const {
    return field_violation_ == other.field_violation_;
  }

 private:
  proto::google_rpc::bad_request::FieldViolation field_violation_;
  std::optional<ErrorCause> source_;
};

}  // namespace veln::rpc::utils
