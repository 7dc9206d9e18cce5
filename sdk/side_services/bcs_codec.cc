#include "sdk/side_services/bcs_codec.h"

namespace veln::sdk::side_services {

rpc::api::GrpcStatus CodecFailure(const types::bcs::Error& error) {
  rpc::api::GrpcStatus status;
  status.code = rpc::api::Code::kInternal;
  status.message = error.message();
  return status;
}

}  // namespace veln::sdk::side_services
