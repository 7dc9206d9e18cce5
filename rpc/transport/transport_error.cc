/*
 * Names a connection error by its kind alone, without `detail`; a value outside the enum reads as
 * "transport error".
 */
#include "rpc/transport/transport_error.h"

namespace veln::rpc::transport {

std::string_view TransportError::message() const {
  switch (kind) {
    case Kind::kInvalidUri:
      return "invalid URI";
    case Kind::kTransport:
      return "transport error";
    case Kind::kCancelled:
      return "cancelled";
  }
  return "transport error";
}

}  // namespace veln::rpc::transport
