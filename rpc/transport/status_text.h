// The text forms of a status that the client puts into its error messages.
//
// StatusText, for the node and faucet channels (the lock-conflict retry scans it):
//   status: NotFound, message: "no object returned", details: b"", metadata: {"k": "v"}
// the code by name, the message quoted with escapes, the details as a byte-string literal and the
// metadata as a map of quoted keys and values in arrival order: binary ("-bin") values as
// byte-string literals, and without the trailers that carry the status itself (grpc-status,
// grpc-message, grpc-status-details-bin).
//
// ServiceStatusText, for the scoring and admin channels:
//   code: 'Internal error', message: "Missing response message.", source: ...
// the code's description, then the quoted message when it is not empty, then the source's text
// when the status has one.
#pragma once

#include <string>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport {

std::string StatusText(const CallStatus& status);

std::string ServiceStatusText(const CallStatus& status);

}  // namespace veln::rpc::transport
