/*
 * Screens a call's metadata by gRPC's own legality rules, then loads metadata and time limit into
 * the client context; CheckMetadata has to pass before PrepareContext runs.
 */
#include "rpc/transport/grpc/internal/call_spec.h"

#include <grpc/grpc.h>
#include <grpc/slice.h>

namespace veln::rpc::transport::grpc::internal {

namespace {

// Borrows the text without copying it, so the slice must not outlive the string.
grpc_slice View(const std::string& text) {
  return grpc_slice_from_static_buffer(text.data(), text.size());
}

bool Sendable(const std::string& name, const std::string& value) {
  if (!grpc_header_key_is_legal(View(name))) return false;
  return grpc_is_binary_header(View(name)) || grpc_header_nonbin_value_is_legal(View(value));
}

}  // namespace

std::optional<CallStatus> CheckMetadata(const Metadata& metadata) {
  for (const auto& [name, value] : metadata) {
    if (!Sendable(name, value)) {
      return CallStatus{.code = StatusCode::kInternal, .message = "invalid request metadata: " + name};
    }
  }
  return std::nullopt;
}

void PrepareContext(::grpc::ClientContext& context, const CallSpec& spec) {
  for (const auto& [name, value] : spec.metadata) context.AddMetadata(name, value);
  // The time-out counts from this moment, not from when the spec was built.
  if (spec.timeout) context.set_deadline(std::chrono::system_clock::now() + *spec.timeout);
}

}  // namespace veln::rpc::transport::grpc::internal
