/*
 * Both methods move their request into Unary with the constant that selects the remote method;
 * executing and simulating differ here only in that constant and the message types.
 */
#include "rpc/proto/services/transaction_execution_service.h"

namespace veln::rpc::proto::services {

UnaryResult<veln::ExecuteTransactionResponse> TransactionExecutionServiceClient::execute_transaction(
    Request<veln::ExecuteTransactionRequest> request) {
  return Unary(kExecuteTransaction, std::move(request));
}

UnaryResult<veln::SimulateTransactionResponse> TransactionExecutionServiceClient::simulate_transaction(
    Request<veln::SimulateTransactionRequest> request) {
  return Unary(kSimulateTransaction, std::move(request));
}

}  // namespace veln::rpc::proto::services
