// The node client works with the transport's call status; this adds the status it makes itself
// when a reply arrived but could not be converted, so that such a failure reads like a failed call.
#pragma once

#include <string>
#include <utility>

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

}  // namespace veln::rpc::api
