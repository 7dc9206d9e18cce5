// Why a channel could not be opened or connected. The kinds read "invalid URI" (the URL does not
// name a host to connect to; `detail` holds the URL parser's text), "transport error" (the service
// could not be reached, or not within the connect time-out) and "cancelled" (the connect was
// cancelled). `detail` says more, for logs and the node client's status message.
#pragma once

#include <string>
#include <string_view>

namespace veln::rpc::transport {

struct TransportError {
  enum class Kind { kInvalidUri, kTransport, kCancelled };
  Kind kind;
  std::string detail;

  // "invalid URI", "transport error" or "cancelled".
  std::string_view message() const;
};

}  // namespace veln::rpc::transport
