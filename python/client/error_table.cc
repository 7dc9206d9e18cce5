#include "python/client/error_table.h"

#include <string>

#include "rpc/transport/status_text.h"

namespace veln::py {

PyError OperationFailure(const rpc::transport::CallStatus& status) {
  return PyError::RuntimeError(rpc::transport::StatusText(status));
}

PyError OperationFailure(const rpc::transport::TransportError& error) {
  return PyError::RuntimeError(std::string(error.message()));
}

}  // namespace veln::py
