/*
 * Turns a decoder failure into the call status that ProtoCodec::Decode returns, moving the
 * metadata copy into it.
 */
#include "rpc/proto/services/proto_codec.h"

namespace veln::rpc::proto::services {

call::CallStatus UndecodableReply(const DecodeError& error, call::Metadata metadata) {
  return call::CallStatus{.code = transport::StatusCode::kInternal,
                          .message = error.message(),
                          .metadata = std::move(metadata)};
}

}  // namespace veln::rpc::proto::services
