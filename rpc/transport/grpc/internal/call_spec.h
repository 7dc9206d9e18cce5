// CallSpec: everything one call sends, as the channel hands it to a unary or streaming call, and
// how it is put into gRPC's client context.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <grpcpp/client_context.h>

#include "rpc/transport/call_status.h"

namespace veln::rpc::transport::grpc::internal {

struct CallSpec {
  std::string path;
  Bytes request;
  Metadata metadata;  // extra headers already merged
  std::optional<std::chrono::milliseconds> timeout;
  std::size_t max_reply_bytes;
};

// The failure for metadata gRPC cannot send (an illegal name, or a non-"-bin" value that is not
// printable ASCII); gRPC would abort the process on it, so such a call is never started.
std::optional<CallStatus> CheckMetadata(const Metadata& metadata);

// Puts the metadata and the deadline of `spec` into `context`.
void PrepareContext(::grpc::ClientContext& context, const CallSpec& spec);

}  // namespace veln::rpc::transport::grpc::internal
