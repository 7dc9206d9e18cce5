// GrpcStatus: how a gRPC call ended when it did not deliver a response, as the client sees it:
// the code, the message, the binary details (a serialised google.rpc.Status when the server sends
// rich details), the response headers and trailers, and, for a status the client made itself from
// a local failure, the text of that failure.
//
// It stands in for the status type of the gRPC transport until the transport is part of the
// build; the transport's status converts into it field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rpc/api/status_code.h"

namespace veln::rpc::api {

// Response metadata in arrival order, as (key, value) pairs; a key may occur more than once.
using Metadata = std::vector<std::pair<std::string, std::string>>;

struct GrpcStatus {
  Code code = Code::kUnknown;
  std::string message;
  std::vector<std::uint8_t> details;
  Metadata metadata;
  std::optional<std::string> source;  // the display text of the local failure behind the status

  bool operator==(const GrpcStatus&) const = default;
};

}  // namespace veln::rpc::api

namespace veln::rpc::api {

// The status of a call whose response arrived but could not be converted: code Unknown, the
// conversion error's text as message and as source, and the response's own metadata, so that it
// reads like a failed call.
inline GrpcStatus status_from_error_with_metadata(std::string error_text, Metadata metadata) {
  GrpcStatus status;
  status.code = Code::kUnknown;
  status.message = error_text;
  status.metadata = std::move(metadata);
  status.source = std::move(error_text);
  return status;
}

}  // namespace veln::rpc::api
