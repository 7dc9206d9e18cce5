// The outcome of a failed gRPC call as the transport hands it to the stubs: the status code, the
// server's (or the transport's) message, the binary details (a serialised google.rpc.Status when
// the server sends rich details), the response metadata (headers, then trailers) and, for a status
// the client made itself from a local failure, the text of that failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veln::rpc::transport {

// The bytes of a message body, of binary details and of "-bin" metadata values.
using Bytes = std::vector<std::uint8_t>;

// Metadata entries in wire order; a name may occur more than once. Names are lower case; values of
// names ending in "-bin" are raw bytes (gRPC encodes them), all others printable ASCII.
using Metadata = std::vector<std::pair<std::string, std::string>>;

// The 17 gRPC status codes, numbered as on the wire.
enum class StatusCode : int {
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

struct CallStatus {
  StatusCode code = StatusCode::kUnknown;
  std::string message{};
  Bytes details{};
  Metadata metadata{};
  std::optional<std::string> source{};

  bool operator==(const CallStatus&) const = default;
};

}  // namespace veln::rpc::transport
