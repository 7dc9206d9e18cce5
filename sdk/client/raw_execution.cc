// Execution and simulation of transactions the caller built and encoded: one call each under the
// write side of the node lock, from before the request is built until the reply is converted.
#include <utility>

#include "rpc/api/error.h"
#include "sdk/client/execution_request.h"
#include "sdk/client/veln_client.h"

namespace veln::sdk {

namespace execution = rpc::api::rpc_client::transaction_execution;

// Failures of three kinds end up in RawExecutionFailure: the request could not be built, the call
// failed, or the reply did not convert. The transaction is taken by value so that it lives in the
// coroutine's frame, since the task may start long after it was created.
runtime::Task<Result<execution::ExecuteTransactionResult, RawExecutionFailure>>
VelnClient::execute_transaction(types::SignedTransaction signed_transaction) const {
  NodeLease lease = co_await lease_node();
  auto request = ExecutionRequest(signed_transaction);
  // A transaction without a message form ends here, before the node is called, though the lease
  // has been waited for.
  if (!request.ok()) co_return Err(RawExecutionFailure(std::move(request).error()));
  rpc::proto::services::TransactionExecutionServiceClient service =
      lease.node.execution_client();
  auto reply = co_await service.execute_transaction(std::move(request).value());
  if (!reply.ok()) co_return Err(RawExecutionFailure(std::move(reply).error()));
  auto converted = execution::execute_transaction_response_try_from_proto(reply.value().message);
  if (!converted.ok()) {
    // Keeps the reply's metadata with the conversion error, so the caller still gets what the node
    // sent along.
    co_return Err(RawExecutionFailure(rpc::api::status_from_error_with_metadata(
        converted.error().to_string(), std::move(reply.value().metadata))));
  }
  co_return std::move(converted).value();
}

// Follows the same steps and error paths as execute_transaction, but takes bare transaction data,
// with no signatures, and converts the reply to a SimulationResult.
runtime::Task<Result<SimulationResult, RawExecutionFailure>> VelnClient::simulate_transaction(
    types::TransactionData data) const {
  NodeLease lease = co_await lease_node();
  auto request = SimulationRequest(data);
  if (!request.ok()) co_return Err(RawExecutionFailure(std::move(request).error()));
  rpc::proto::services::TransactionExecutionServiceClient service =
      lease.node.execution_client();
  auto reply = co_await service.simulate_transaction(std::move(request).value());
  if (!reply.ok()) co_return Err(RawExecutionFailure(std::move(reply).error()));
  auto converted = simulation_result_try_from_proto(reply.value().message);
  if (!converted.ok()) {
    co_return Err(RawExecutionFailure(rpc::api::status_from_error_with_metadata(
        converted.error().to_string(), std::move(reply.value().metadata))));
  }
  co_return std::move(converted).value();
}

}  // namespace veln::sdk
