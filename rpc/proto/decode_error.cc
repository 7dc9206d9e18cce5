/*
 * Renders a decode failure as one text; an empty path leaves just the prefix and the description.
 */
#include "rpc/proto/decode_error.h"

namespace veln::rpc::proto {

std::string DecodeError::message() const {
  std::string text = "failed to decode Protobuf message: ";
  for (const DecodePathEntry& entry : path) {
    text.append(entry.message).append(".").append(entry.field).append(": ");
  }
  return text.append(description);
}

}  // namespace veln::rpc::proto
