/*
 * Wraps a BCS error's text in an Internal status, the one failure form for both directions of the
 * codec.
 */
#include "sdk/side_services/bcs_codec.h"

namespace veln::sdk::side_services {

rpc::transport::CallStatus CodecFailure(const types::bcs::Error& error) {
  rpc::transport::CallStatus status;
  status.code = rpc::transport::StatusCode::kInternal;
  status.message = error.message();
  return status;
}

}  // namespace veln::sdk::side_services
