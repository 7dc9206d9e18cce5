#include "rpc/transport/reply_status.h"

#include <string>
#include <utility>

namespace veln::rpc::transport {

CallStatus MissingResponseMessage(Metadata metadata) {
  return CallStatus{StatusCode::kInternal, "Missing response message.", {}, std::move(metadata)};
}

CallStatus ReplyTooLarge(std::size_t found, std::size_t limit, Metadata metadata) {
  return CallStatus{StatusCode::kOutOfRange,
                    "Error, decoded message length too large: found " + std::to_string(found) +
                        " bytes, the limit is: " + std::to_string(limit) + " bytes",
                    {},
                    std::move(metadata)};
}

}  // namespace veln::rpc::transport
