#include "sdk/side_services/bcs_codec.h"

namespace veln::sdk::side_services {

rpc::api::CallStatus CodecFailure(const types::bcs::Error& error) {
  rpc::api::CallStatus status;
  status.code = rpc::api::Code::kInternal;
  status.message = error.message();
  return status;
}

}  // namespace veln::sdk::side_services
