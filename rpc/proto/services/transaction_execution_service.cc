#include "rpc/proto/services/transaction_execution_service.h"

#include "rpc/proto/services/methods.h"

namespace veln::rpc::proto::services {

boost::asio::awaitable<Result<Response<veln::ExecuteTransactionResponse>, CallStatus>> TransactionExecutionServiceClient::execute_transaction(
    Request<veln::ExecuteTransactionRequest> request) {
  return UnaryCall<veln::ExecuteTransactionResponse>(*transport_, kExecuteTransaction, std::move(request), settings_);
}

boost::asio::awaitable<Result<Response<veln::SimulateTransactionResponse>, CallStatus>> TransactionExecutionServiceClient::simulate_transaction(
    Request<veln::SimulateTransactionRequest> request) {
  return UnaryCall<veln::SimulateTransactionResponse>(*transport_, kSimulateTransaction, std::move(request), settings_);
}

}  // namespace veln::rpc::proto::services
