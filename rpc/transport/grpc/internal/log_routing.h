// Sends gRPC's own log lines to the logging facade (runtime/log.h), target "grpc", instead of
// standard error. gRPC's DEBUG, INFO and ERROR become the facade's levels of the same names.
#pragma once

namespace veln::rpc::transport::grpc::internal {

// Installs the routing; idempotent and thread-safe. Called before the library first uses gRPC.
void RouteGrpcLogs();

}  // namespace veln::rpc::transport::grpc::internal
