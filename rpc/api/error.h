// RpcError: the client's record of a failed call to the full node: the status code, the message
// (absent when the status message is empty) and the google.rpc details the status carried that the
// client recognises. Made from a status, it never fails: details that cannot be read are dropped,
// so an RpcError from a status with unreadable details equals one from a status without details.
//
// Its display text, to_string() (`message` already names the status message), is the code's
// description, followed by ": " and the message when there is one ("Some requested entity was not
// found: no object 0x.."); the details never show.
//
// The client otherwise works with the transport's call status, and makes one itself when a reply
// arrived but could not be converted, so that such a failure reads like a failed call.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rpc/proto/google_rpc.h"
#include "rpc/proto/well_known.h"
#include "rpc/transport/call_status.h"

namespace veln::rpc::api {

using transport::CallStatus;
using transport::Metadata;
// The transport's status codes, with their names and descriptions in rpc/transport/status_code.h.
using Code = transport::StatusCode;

// Code Unknown, the conversion error's text as message and as source, and the response's own
// metadata.
inline CallStatus status_from_error_with_metadata(std::string error_text, Metadata metadata) {
  return CallStatus{.code = Code::kUnknown,
                    .message = error_text,
                    .metadata = std::move(metadata),
                    .source = std::move(error_text)};
}

// The recognised detail messages of a status, one slot per kind.
struct ErrorDetails {
  std::optional<proto::google_rpc::ErrorInfo> error_info;
  std::optional<proto::google_rpc::BadRequest> bad_request;
  std::optional<proto::google_rpc::RetryInfo> retry_info;

  // Reads the entries of a google.rpc.Status in order. An entry counts only when its type URL is
  // exactly "/google.rpc.ErrorInfo", "/google.rpc.BadRequest" or "/google.rpc.RetryInfo" (a host
  // in front matches none) and its value decodes; it then replaces what an earlier entry of its
  // kind put in the slot. Every other entry is skipped. Absent when no entry counted.
  static std::optional<ErrorDetails> from_status_details(std::vector<proto::Any> details);

  bool operator==(const ErrorDetails&) const = default;
};

struct RpcError {
  Code code = Code::kUnknown;
  std::optional<std::string> message;
  std::optional<ErrorDetails> details;

  // Keeps the code and the message; decodes non-empty details bytes as a google.rpc.Status and
  // reads its entries. A Status that does not decode leaves the details absent.
  static RpcError from(CallStatus status);

  std::string to_string() const;

  bool operator==(const RpcError&) const = default;
};

}  // namespace veln::rpc::api
