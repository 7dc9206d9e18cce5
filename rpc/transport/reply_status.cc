/*
 * Builds the error statuses for a missing or oversized reply, moving the metadata that came with
 * it into the status.
 */
#include "rpc/transport/reply_status.h"

#include <string>
#include <utility>

namespace veln::rpc::transport {

CallStatus MissingResponseMessage(Metadata metadata) {
  return CallStatus{.code = StatusCode::kInternal,
                    .message = "Missing response message.",
                    .metadata = std::move(metadata)};
}

// For 5000000 bytes against 4194304 the text ends "found 5000000 bytes, the limit is: 4194304
// bytes".
CallStatus ReplyTooLarge(std::size_t found, std::size_t limit, Metadata metadata) {
  return CallStatus{.code = StatusCode::kOutOfRange,
                    .message = "Error, decoded message length too large: found " +
                               std::to_string(found) + " bytes, the limit is: " +
                               std::to_string(limit) + " bytes",
                    .metadata = std::move(metadata)};
}

}  // namespace veln::rpc::transport
