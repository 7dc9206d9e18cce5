/*
 * Hooks gRPC's process-wide log callback and hands its messages to the runtime log, translating
 * the severity on the way.
 */
#include "rpc/transport/grpc/internal/log_routing.h"

#include <mutex>
#include <string>

#include <grpc/support/log.h>

#include "runtime/log.h"

namespace veln::rpc::transport::grpc::internal {

namespace {

using runtime::Level;

Level LevelOf(gpr_log_severity severity) {
  switch (severity) {
    case GPR_LOG_SEVERITY_DEBUG:
      return Level::kDebug;
    case GPR_LOG_SEVERITY_INFO:
      return Level::kInfo;
    case GPR_LOG_SEVERITY_ERROR:
      return Level::kError;
  }
  // Reached only by a severity outside the three cases above, which is then logged as an error.
  return Level::kError;
}

void Forward(gpr_log_func_args* args) {
  runtime::Log(LevelOf(args->severity), "grpc", [args] { return std::string(args->message); });
}

}  // namespace

void RouteGrpcLogs() {
  static std::once_flag installed;
  std::call_once(installed, [] { gpr_set_log_function(&Forward); });
}

}  // namespace veln::rpc::transport::grpc::internal
