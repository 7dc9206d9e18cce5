// The one table of how a failure of a VelnClient operation reaches Python. The exception's only
// argument is the failure's display text, never a debug form, with no prefix added.
//
//   failure                                                  exception     text
//   an argument the operation parses: address, object ID,    ValueError    the parser's text
//     transaction digest, transaction bytes (BCS), the
//     object-type name of a listing
//   gRPC status of a node or faucet call                     RuntimeError  the status text,
//                                                                          rpc/transport/status_text.h
//   SDK error (sdk/error/error.h)                            RuntimeError  its message()
//   transport error of a side-service channel                RuntimeError  its kind's text only
//                                                                          ("transport error")
//   proxy-client error                                       RuntimeError  its message()
//   building the Python result                               RuntimeError  forms/result.h
//
// Argument errors found at the call (binding, types, ranges, presets) raise there, before an
// operation exists, with the kit's TypeError and OverflowError and the presets' ValueError.
#pragma once

#include "python/forms/errors.h"
#include "python/kit/py_error.h"
#include "rpc/transport/call_status.h"
#include "rpc/transport/transport_error.h"

namespace veln::py {

template <DisplayError E>
PyError ArgumentFailure(const E& error) {
  return to_py_val_err(error);
}

template <DisplayError E>
PyError OperationFailure(const E& error) {
  return to_py_err(error);
}

PyError OperationFailure(const rpc::transport::CallStatus& status);
PyError OperationFailure(const rpc::transport::TransportError& error);

}  // namespace veln::py
