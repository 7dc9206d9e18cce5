// The names the status text shows for the gRPC status codes and the descriptions the RPC error
// and the side-service texts show.
#pragma once

#include <cstdint>
#include <string_view>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport {

// The code of a wire value; a value outside 0 to 16 is Unknown, as gRPC reads it.
StatusCode CodeFromValue(std::int64_t value);

// "NotFound", "InvalidArgument", ...
std::string_view CodeName(StatusCode code);

// "Some requested entity was not found", ...
std::string_view CodeDescription(StatusCode code);

}  // namespace veln::rpc::transport
