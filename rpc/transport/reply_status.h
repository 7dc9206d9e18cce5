// The statuses of a reply that arrived but cannot be handed on: none at all where one message was
// due, or one above the call's size limit. Transports and stubs both give them, with the same texts.
#pragma once

#include <cstddef>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport {

// kInternal "Missing response message.": a unary reply that ended without a message.
CallStatus MissingResponseMessage(Metadata metadata);

// kOutOfRange: a reply message of `found` bytes above the call's limit of `limit` bytes.
CallStatus ReplyTooLarge(std::size_t found, std::size_t limit, Metadata metadata);

}  // namespace veln::rpc::transport
