// Code: the seventeen status codes a gRPC call can end with, numbered as on the wire, with the
// name the status text shows and the description the RPC error and the side-service texts show.
#pragma once

#include <cstdint>
#include <string_view>

namespace veln::rpc::api {

enum class Code : std::int32_t {
  kOk = 0,
  kCancelled = 1,
  kUnknown = 2,
  kInvalidArgument = 3,
  kDeadlineExceeded = 4,
  kNotFound = 5,
  kAlreadyExists = 6,
  kPermissionDenied = 7,
  kResourceExhausted = 8,
  kFailedPrecondition = 9,
  kAborted = 10,
  kOutOfRange = 11,
  kUnimplemented = 12,
  kInternal = 13,
  kUnavailable = 14,
  kDataLoss = 15,
  kUnauthenticated = 16,
};

// The code of a wire value; a value outside 0 to 16 is Unknown, as gRPC reads it.
Code CodeFromValue(std::int64_t value);

// "NotFound", "InvalidArgument", ...
std::string_view CodeName(Code code);

// "Some requested entity was not found", ...
std::string_view CodeDescription(Code code);

}  // namespace veln::rpc::api
