// The error model messages of package google.rpc, as published by googleapis: the Status a failed
// call carries in its binary details and the three detail kinds the client reads from it. Plain
// proto3: an absent text reads as empty. They are only decoded; encoding exists for tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "rpc/proto/message.h"
#include "rpc/proto/well_known.h"

namespace veln::rpc::proto::google_rpc {

struct Status {
  std::int32_t code = 0;
  std::string message;
  std::vector<Any> details;

  static constexpr std::string_view kName = "Status";
  static constexpr auto Fields() {
    return std::tuple{Field<&Status::code>{1, "code"}, Field<&Status::message>{2, "message"},
                      Field<&Status::details>{3, "details"}};
  }
  bool operator==(const Status&) const = default;
};

struct ErrorInfo {
  std::string reason;
  std::string domain;
  std::map<std::string, std::string> metadata;

  // The whole type URL of an ErrorInfo entry in Status.details; nothing may precede the slash.
  static constexpr std::string_view kTypeUrl = "/google.rpc.ErrorInfo";
  static constexpr std::string_view kName = "ErrorInfo";
  static constexpr auto Fields() {
    return std::tuple{Field<&ErrorInfo::reason>{1, "reason"},
                      Field<&ErrorInfo::domain>{2, "domain"},
                      Field<&ErrorInfo::metadata>{3, "metadata"}};
  }
  bool operator==(const ErrorInfo&) const = default;
};

struct RetryInfo {
  std::optional<Duration> retry_delay;

  static constexpr std::string_view kTypeUrl = "/google.rpc.RetryInfo";
  static constexpr std::string_view kName = "RetryInfo";
  static constexpr auto Fields() {
    return std::tuple{Field<&RetryInfo::retry_delay>{1, "retry_delay"}};
  }
  bool operator==(const RetryInfo&) const = default;
};

struct LocalizedMessage {
  std::string locale;
  std::string message;

  static constexpr std::string_view kName = "LocalizedMessage";
  static constexpr auto Fields() {
    return std::tuple{Field<&LocalizedMessage::locale>{1, "locale"},
                      Field<&LocalizedMessage::message>{2, "message"}};
  }
  bool operator==(const LocalizedMessage&) const = default;
};

namespace bad_request {

// One invalid field of a request. The protobuf conversion errors of the client also carry one.
struct FieldViolation {
  std::string field;
  std::string description;
  std::string reason;
  std::optional<LocalizedMessage> localized_message;

  static constexpr std::string_view kName = "FieldViolation";
  static constexpr auto Fields() {
    return std::tuple{Field<&FieldViolation::field>{1, "field"},
                      Field<&FieldViolation::description>{2, "description"},
                      Field<&FieldViolation::reason>{3, "reason"},
                      Field<&FieldViolation::localized_message>{4, "localized_message"}};
  }
  bool operator==(const FieldViolation&) const = default;
};

}  // namespace bad_request

struct BadRequest {
  std::vector<bad_request::FieldViolation> field_violations;

  static constexpr std::string_view kTypeUrl = "/google.rpc.BadRequest";
  static constexpr std::string_view kName = "BadRequest";
  static constexpr auto Fields() {
    return std::tuple{Field<&BadRequest::field_violations>{1, "field_violations"}};
  }
  bool operator==(const BadRequest&) const = default;
};

}  // namespace veln::rpc::proto::google_rpc
