#include "rpc/transport/grpc/internal/call_status.h"

#include <string>
#include <utility>

namespace veln::rpc::transport::grpc::internal {

namespace {

void Append(const std::multimap<::grpc::string_ref, ::grpc::string_ref>& map, Metadata& out) {
  for (const auto& [name, value] : map) {
    out.emplace_back(std::string(name.data(), name.size()),
                     std::string(value.data(), value.size()));
  }
}

}  // namespace

Metadata ResponseMetadata(const ::grpc::ClientContext& context, bool headers_received) {
  Metadata metadata;
  if (headers_received) Append(context.GetServerInitialMetadata(), metadata);
  Append(context.GetServerTrailingMetadata(), metadata);
  return metadata;
}

CallStatus FromGrpc(const ::grpc::Status& status, Metadata metadata) {
  const std::string& details = status.error_details();
  return CallStatus{.code = static_cast<StatusCode>(status.error_code()),
                    .message = status.error_message(),
                    .details = Bytes(details.begin(), details.end()),
                    .metadata = std::move(metadata)};
}

}  // namespace veln::rpc::transport::grpc::internal
